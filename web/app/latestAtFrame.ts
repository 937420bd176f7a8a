/**
 * A value the screen only shows from the next frame on, set as often as
 * events come: the last value set before a frame is applied once, as that
 * frame starts. A pointer sweeping over a ladder enters and leaves several
 * cells a frame; applied at once, each crossing would redraw what it feeds
 * and leave the engine a fresh layout to make before it can even hit-test
 * the press that follows, so a fast trader's click would wait on a hover no
 * screen ever showed.
 *
 * Without frames (no animation frames, or a hidden document, where none run)
 * the value is applied at once.
 */
import { systemFrames, type Frames } from './frames';

export function latestAtFrame<T>(apply: (value: T) => void, frames: Frames | null = systemFrames()): (value: T) => void {
  let pending = false;
  let latest: T;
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
      if (!pending) return;
      pending = false;
      apply(latest);
    });
  };
}
