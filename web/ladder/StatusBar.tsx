import { useEffect, useState } from 'react';
import { useToast } from '@app/toast';
import { useLadderLayout } from './layout';

export const STATUS_SHOW_MS = 2_600;
export const STATUS_FADE_MS = 200;

interface Shown {
  title?: string;
  description?: string;
  erro: boolean;
}

/** The ladder window's notification strip: the latest notification for a moment, then gone. */
export function StatusBar() {
  const { toasts, dismiss } = useToast();
  const { layout } = useLadderLayout();
  const first = toasts.find((t) => t.open);
  const id = first?.id;
  const [shown, setShown] = useState<Shown | null>(null);
  const [fading, setFading] = useState(false);

  // Keyed on the notification's identity: an update in place keeps the first
  // texts and the running timers. The timers run with the strip hidden too.
  useEffect(() => {
    if (id === undefined || !first) {
      setShown(null);
      setFading(false);
      return;
    }
    setShown({ title: first.title, description: first.description, erro: first.variant === 'destructive' });
    setFading(false);
    const fade = setTimeout(() => setFading(true), STATUS_SHOW_MS - STATUS_FADE_MS);
    const gone = setTimeout(() => {
      setShown(null);
      dismiss(id);
    }, STATUS_SHOW_MS);
    return () => {
      clearTimeout(fade);
      clearTimeout(gone);
    };
    // A new notice starts the timers; its own fields are read as it arrives.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [id]);

  if (!layout.statusBar || !shown) return null;
  return (
    <div
      role="status"
      className="pointer-events-none absolute inset-x-0 bottom-0 z-30 flex items-center gap-[6px] px-2 py-1 text-[11px] leading-[13px] text-[#ffffff]"
      style={{
        background: shown.erro ? 'var(--gt-loss, #dc2626)' : 'var(--gt-profit, #059669)',
        opacity: fading ? 0 : 1,
        transition: `opacity ${STATUS_FADE_MS}ms linear`,
      }}
    >
      {shown.title && <span className="shrink-0 font-bold">{shown.title}</span>}
      {shown.description && <span className="min-w-0 truncate opacity-90">{shown.description}</span>}
    </div>
  );
}
