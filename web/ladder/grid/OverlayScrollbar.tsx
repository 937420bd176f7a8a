import {
  useEffect,
  useRef,
  useState,
  type PointerEvent as ReactPointerEvent,
  type RefObject,
  type WheelEvent as ReactWheelEvent,
} from 'react';

/** The thumb never gets shorter than this, px. */
export const MIN_THUMB_PX = 14;

/** The thumb's height and offset for a scroll state; null when there is nothing to scroll. */
export function thumbGeometry(
  clientHeight: number,
  scrollHeight: number,
  scrollTop: number,
): { height: number; top: number } | null {
  const h = clientHeight;
  const range = scrollHeight - h;
  if (range <= 1 || h <= 0) return null;
  const height = Math.max(MIN_THUMB_PX, (h / scrollHeight) * h);
  return { height, top: (scrollTop / range) * (h - height) };
}

export interface OverlayScrollbarProps {
  scrollRef: RefObject<HTMLElement | null>;
  /** The lane, px from the grid container's left edge. */
  left: number;
  width: number;
}

/** A thumb drawn over the range column in place of the scrolling element's own scrollbar. */
export function OverlayScrollbar({ scrollRef, left, width }: OverlayScrollbarProps) {
  const [geom, setGeom] = useState<{ height: number; top: number } | null>(null);
  const [dragging, setDragging] = useState(false);
  const drag = useRef<{ y: number; scrollTop: number } | null>(null);

  useEffect(() => {
    const el = scrollRef.current;
    if (!el) return;
    let frame = 0;
    const update = () => {
      frame = 0;
      setGeom(thumbGeometry(el.clientHeight, el.scrollHeight, el.scrollTop));
    };
    const onScroll = () => {
      if (frame === 0) frame = requestAnimationFrame(update);
    };
    update();
    el.addEventListener('scroll', onScroll, { passive: true });
    const observer = new ResizeObserver(update);
    observer.observe(el);
    if (el.firstElementChild) observer.observe(el.firstElementChild);
    return () => {
      el.removeEventListener('scroll', onScroll);
      observer.disconnect();
      if (frame !== 0) cancelAnimationFrame(frame);
    };
  }, [scrollRef]);

  const onPointerDown = (e: ReactPointerEvent<HTMLDivElement>) => {
    const el = scrollRef.current;
    if (!el) return;
    e.preventDefault();
    drag.current = { y: e.clientY, scrollTop: el.scrollTop };
    e.currentTarget.setPointerCapture?.(e.pointerId);
    setDragging(true);
  };
  const onPointerMove = (e: ReactPointerEvent<HTMLDivElement>) => {
    const el = scrollRef.current;
    const start = drag.current;
    if (!el || !start) return;
    const g = thumbGeometry(el.clientHeight, el.scrollHeight, el.scrollTop);
    if (!g) return;
    const track = el.clientHeight - g.height;
    if (track <= 0) return;
    el.scrollTop = start.scrollTop + ((e.clientY - start.y) / track) * (el.scrollHeight - el.clientHeight);
  };
  const endDrag = () => {
    drag.current = null;
    setDragging(false);
  };
  const onWheel = (e: ReactWheelEvent<HTMLDivElement>) => {
    const el = scrollRef.current;
    if (el) el.scrollTop += e.deltaY;
  };

  return (
    <div className="gt-vscroll" style={{ left, width }}>
      {geom && (
        <div
          className="gt-vscroll-thumb"
          style={{ height: geom.height, transform: `translateY(${geom.top}px)` }}
          data-drag={dragging ? '1' : undefined}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={endDrag}
          onPointerCancel={endDrag}
          onWheel={onWheel}
        />
      )}
    </div>
  );
}
