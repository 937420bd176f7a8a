import { useEffect, useState } from 'react';
import { Button } from '@app/ui/button';
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from '@app/ui/dialog';
import { useTexts } from '@app/texts';
import { isRegionRestricted, refreshRegion, regionDisplayName, useRegionStatus } from './region';

// The dialog opens by itself once per window life, whichever badge sees the restriction first.
let openedByItself = false;

/** Test support: a fresh window life. */
export function resetRegionBadgeForTests(): void {
  openedByItself = false;
}

const BADGE_COLORS = { soFechar: '#b45309', bloqueado: '#b91c1c' } as const;

/** Shown only while the trader's region restricts orders; a click explains why and checks again. */
export function RegionBadge({ avisarSozinho = false, compacto = false }: { avisarSozinho?: boolean; compacto?: boolean }) {
  const verdict = useRegionStatus();
  const t = useTexts();
  const [open, setOpen] = useState(false);
  const restricted = isRegionRestricted(verdict);

  useEffect(() => {
    if (avisarSozinho && restricted && !openedByItself) {
      openedByItself = true;
      setOpen(true);
    }
  }, [avisarSozinho, restricted]);

  if (!verdict || !restricted) return null;
  const nivel = verdict.nivel as keyof typeof BADGE_COLORS;
  const label = nivel === 'bloqueado' ? t.regiao.bloqueado : t.regiao.soFechar;
  const name = regionDisplayName(verdict.pais);
  const long = nivel === 'bloqueado' ? t.regiao.bloqueadoTexto(name) : t.regiao.soFecharTexto(name);
  return (
    <>
      <button
        type="button"
        data-region-badge={nivel}
        title={long}
        onClick={() => {
          setOpen(true);
          void refreshRegion(true);
        }}
        className={
          compacto
            ? 'rounded-sm border border-black/60 px-[3px] text-[10px] font-bold leading-tight text-white'
            : 'rounded px-1.5 py-0.5 font-mono text-[10px] font-bold text-white'
        }
        style={{ background: BADGE_COLORS[nivel] }}
      >
        {verdict.pais ? `${verdict.pais} · ${label}` : label}
      </button>
      <Dialog open={open} onOpenChange={setOpen}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>{t.regiao.titulo}</DialogTitle>
            <DialogDescription>{long}</DialogDescription>
          </DialogHeader>
          <p className="text-sm text-muted-foreground">{t.regiao.quemDecide}</p>
          <div className="flex justify-end">
            <Button onClick={() => setOpen(false)}>{t.regiao.entendi}</Button>
          </div>
        </DialogContent>
      </Dialog>
    </>
  );
}
