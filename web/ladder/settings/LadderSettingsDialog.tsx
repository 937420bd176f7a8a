import { useTexts } from '@app/texts';
import { LadderSettingsPanel } from './LadderSettingsPanel';

/**
 * The compact panel in a modal card over the ladder. Only a press on the dark
 * overlay outside the card, or the close button, closes it; Escape does not.
 */
export function LadderSettingsDialog({ open, onClose }: { open: boolean; onClose(): void }) {
  const t = useTexts().ladderConfig;
  if (!open) return null;
  return (
    <div
      className="fixed inset-0 z-[200] overflow-y-auto bg-black/60 p-3"
      data-settings-overlay=""
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label={t.tituloModal}
        className="mx-auto flex w-full max-w-[36rem] flex-col gap-3 rounded-lg border border-border bg-background p-4 text-foreground shadow-xl"
        data-settings-card=""
        onMouseDown={(e) => e.stopPropagation()}
      >
        <div className="flex items-start gap-2">
          <div className="min-w-0 flex-1">
            <h2 className="text-base font-semibold">{t.tituloModal}</h2>
            <p className="text-xs text-muted-foreground">{t.subtituloModal}</p>
          </div>
          <button
            type="button"
            data-btn="close-settings"
            title={t.fechar}
            aria-label={t.fechar}
            className="rounded px-2 py-0.5 text-lg leading-none hover:bg-muted"
            onClick={onClose}
          >
            ×
          </button>
        </div>
        <LadderSettingsPanel compact />
      </div>
    </div>
  );
}
