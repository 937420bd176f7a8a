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
/** The animation frames of the window; tests hand in their own. */
export interface Frames {
  request(run: () => void): unknown;
  cancel(handle: unknown): void;
  /** No frames run while the document is hidden. */
  hidden(): boolean;
}

export function systemFrames(): Frames | null {
  if (typeof requestAnimationFrame !== 'function') return null;
  return {
    request: (run) => requestAnimationFrame(run),
    cancel: (handle) => cancelAnimationFrame(handle as number),
    hidden: () => typeof document !== 'undefined' && document.hidden,
  };
}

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
