/** The title-bar button that offers a pending update, and its dialog: download with progress, warning, restart. */
import { useEffect, useRef, useState } from 'react';
import { useTexts } from '../texts';
import { Button } from '../ui/button';
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from '../ui/dialog';
import { SpinnerIcon } from '../ui/icons';
import {
  CHECK_INTERVAL_MS,
  checkForUpdate,
  countLadderWindows,
  downloadUpdate,
  installUpdateAndRelaunch,
  type UpdateInfo,
  type UpdateProgress,
} from './client';

export type UpdatePhase = 'disponivel' | 'baixando' | 'pronto' | 'instalando' | 'erro';

// The dialog opens by itself once per page, however often the button mounts.
let openedByItself = false;

/** Forgets that the dialog opened by itself (tests). */
export function resetUpdateButton() {
  openedByItself = false;
}

const megabytes = (bytes: number) => (bytes / 1_048_576).toFixed(1);

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

function UpArrowCircle() {
  return (
    <svg viewBox="0 0 16 16" width="12" height="12" fill="none" stroke="currentColor" strokeWidth="1.5" aria-hidden="true">
      <circle cx="8" cy="8" r="6.5" />
      <path d="M8 11.5v-7M5 7l3-3 3 3" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

function WarningTriangle() {
  return (
    <svg viewBox="0 0 16 16" width="16" height="16" fill="none" stroke="currentColor" strokeWidth="1.5" aria-hidden="true">
      <path d="M8 2L1.5 13.5h13L8 2z" strokeLinejoin="round" />
      <path d="M8 6.5v3M8 11.5v.01" strokeLinecap="round" />
    </svg>
  );
}

export interface UpdateButtonProps {
  /** The classic interface passes "classic". */
  variant?: 'classic';
  /** The trader's working orders that the markets list knows. */
  ordensAbertas: number;
}

export function UpdateButton({ ordensAbertas }: UpdateButtonProps) {
  const t = useTexts().atualizacao;
  const [info, setInfo] = useState<UpdateInfo | null>(null);
  const [open, setOpen] = useState(false);
  const [phase, setPhase] = useState<UpdatePhase>('disponivel');
  const [progress, setProgress] = useState<UpdateProgress>({ baixado: 0, total: 0 });
  const [error, setError] = useState<string | null>(null);
  const [ladders, setLadders] = useState(0);
  const phaseRef = useRef(phase);
  phaseRef.current = phase;

  useEffect(() => {
    let mounted = true;
    const check = () => {
      void checkForUpdate().then((found) => {
        if (!mounted || !found) return;
        setInfo(found);
        if (!openedByItself) {
          openedByItself = true;
          setOpen(true);
        }
      });
    };
    check();
    const timer = setInterval(check, CHECK_INTERVAL_MS);
    return () => {
      mounted = false;
      clearInterval(timer);
    };
  }, []);

  if (!info) return null;

  const busy = phase === 'baixando' || phase === 'instalando';
  const warn = phase === 'pronto' && (ordensAbertas > 0 || ladders > 0);

  const onOpenChange = (next: boolean) => {
    const current = phaseRef.current;
    if (!next && (current === 'baixando' || current === 'instalando')) return;
    setOpen(next);
  };

  const download = async () => {
    setError(null);
    setPhase('baixando');
    setProgress({ baixado: 0, total: 0 });
    try {
      await downloadUpdate((p) => setProgress(p));
      setLadders(await countLadderWindows());
      setPhase('pronto');
    } catch (e) {
      setError(errorText(e));
      setPhase('erro');
    }
  };

  const install = async () => {
    setError(null);
    setPhase('instalando');
    try {
      await installUpdateAndRelaunch();
    } catch (e) {
      setError(errorText(e));
      setPhase('erro');
    }
  };

  const filled = progress.total > 0 ? Math.min(100, (progress.baixado / progress.total) * 100) : 100;
  const warningParts = [
    ordensAbertas > 0 ? t.ordensAbertas(ordensAbertas) : null,
    ladders > 0 ? t.laddersAbertas(ladders) : null,
  ].filter((p): p is string => p !== null);

  return (
    <>
      <button
        type="button"
        data-testid="update-button"
        className="classic-winbtn !w-auto animate-pulse px-1"
        style={{ background: 'linear-gradient(180deg, #ffd98a, #f0b53c)' }}
        title={t.disponivel(info.version)}
        aria-label={t.disponivel(info.version)}
        onClick={() => setOpen(true)}
      >
        <UpArrowCircle />
      </button>
      <Dialog open={open} onOpenChange={onOpenChange}>
        <DialogContent className="max-w-md" data-testid="update-dialog" data-phase={phase}>
          <DialogHeader>
            <DialogTitle>{t.atualizarPara(info.version)}</DialogTitle>
            {info.notes !== '' ? (
              <DialogDescription className="whitespace-pre-line">{info.notes}</DialogDescription>
            ) : (
              <DialogDescription className="sr-only">{t.disponivel(info.version)}</DialogDescription>
            )}
          </DialogHeader>

          {phase === 'baixando' && (
            <div className="flex flex-col gap-1">
              <div className="h-2 w-full overflow-hidden rounded bg-white/10">
                <div
                  data-testid="update-progress"
                  className="h-full bg-primary transition-[width] duration-200"
                  style={{ width: `${filled}%` }}
                />
              </div>
              <span className="text-xs text-muted-foreground">
                {progress.total > 0
                  ? t.baixando(megabytes(progress.baixado), megabytes(progress.total))
                  : t.baixandoSemTotal(megabytes(progress.baixado))}
              </span>
            </div>
          )}

          {warn && (
            <div
              data-testid="update-warning"
              className="flex gap-2 rounded border border-amber-400 bg-amber-100 p-3 text-sm text-amber-900"
            >
              <WarningTriangle />
              <div>
                <p className="font-medium">{t.reiniciarFecha}</p>
                <p>{warningParts.join(t.e)}. As ordens permanecem na corretora.</p>
              </div>
            </div>
          )}

          {phase === 'erro' && error !== null && (
            <div data-testid="update-error" className="rounded border border-red-400 bg-red-100 p-3 text-sm text-red-900">
              <p className="font-medium">{t.falhou}</p>
              <p>{error}</p>
            </div>
          )}

          <div className="flex justify-end gap-2">
            {busy && (
              <Button disabled>
                <SpinnerIcon className="mr-2 h-4 w-4" />
                {phase === 'baixando' ? t.baixandoAgora : t.instalando}
              </Button>
            )}
            {phase === 'pronto' && (
              <>
                <Button variant="outline" onClick={() => setOpen(false)}>
                  {t.depois}
                </Button>
                <Button variant={warn ? 'destructive' : 'default'} onClick={() => void install()}>
                  {t.reiniciarAgora}
                </Button>
              </>
            )}
            {(phase === 'disponivel' || phase === 'erro') && (
              <>
                <Button variant="outline" onClick={() => setOpen(false)}>
                  {t.agoraNao}
                </Button>
                <Button onClick={() => void download()}>{phase === 'erro' ? t.tentarDeNovo : t.baixarAtualizacao}</Button>
              </>
            )}
          </div>
        </DialogContent>
      </Dialog>
    </>
  );
}
