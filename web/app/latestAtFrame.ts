/**
 * A value the screen only shows a frame later, set as often as events come:
 * the last value set is applied once, as the second frame after it starts.
 * A pointer sweeping over a ladder enters and leaves several cells a frame;
 * applied at once, each crossing would redraw what it feeds and leave the
 * engine a fresh layout to make before it can even hit-test the press that
 * follows. The first frame does not serve either: the engine draws one at
 * once for the pointer's move, ahead of the press, so a value applied there
 * would still hold a fast trader's click up behind a redraw.
 *
 * Without frames (no animation frames, or a hidden document, where none run)
 * the value is applied at once.
 */
import { systemFrames, type Frames } from './frames';

export function latestAtFrame<T>(apply: (value: T) => void, frames: Frames | null = systemFrames()): (value: T) => void {
  let pending = false;
  let latest: T;
  const applyLatest = () => {
    if (!pending) return;
    pending = false;
    apply(latest);
  };
  return (value: T) => {
    latest = value;
    if (!frames || frames.hidden()) {
      pending = false;
      apply(value);
      return;
    }
    if (pending) return;
    pending = true;
    frames.request(() => {
      if (pending) frames.request(applyLatest);
    });
  };
}
