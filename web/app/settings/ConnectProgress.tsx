/** The steps of a wallet connection, one row per step that has begun. */
import { SETUP_STEPS, type SetupStep } from '@app/texts/appIds';
import { useTexts } from '@app/texts';
import { cn } from '@app/ui/cn';
import { CheckIcon, CrossIcon, SpinnerIcon } from '@app/ui/icons';

export type StepState = 'andando' | 'ok' | 'erro';

export interface ConnectProgressRecord {
  chave?: StepState;
  acesso?: StepState;
  carteira?: StepState;
  /** Short address of the account found. */
  endereco?: string;
}

const ROWS: readonly SetupStep[] = SETUP_STEPS;

export function ConnectProgress({ progress }: { progress: ConnectProgressRecord }) {
  const t = useTexts().config.carteira.login;
  return (
    <ul className="flex flex-col gap-1.5 text-sm" data-testid="connect-progress">
      {ROWS.map((row) => {
        const state = progress[row];
        if (!state) return null;
        return (
          <li
            key={row}
            data-step={row}
            data-state={state}
            className={cn(
              'flex items-center gap-2',
              state === 'andando' && 'text-muted-foreground',
              state === 'erro' && 'text-red-600',
            )}
          >
            {state === 'andando' && <SpinnerIcon className="h-4 w-4 shrink-0" />}
            {state === 'ok' && <CheckIcon className="h-4 w-4 shrink-0 text-green-600" />}
            {state === 'erro' && <CrossIcon className="h-4 w-4 shrink-0" />}
            <span>{t[row][state]}</span>
            {row === 'carteira' && state === 'ok' && progress.endereco && (
              <span className="font-mono text-xs">{progress.endereco}</span>
            )}
          </li>
        );
      })}
    </ul>
  );
}
