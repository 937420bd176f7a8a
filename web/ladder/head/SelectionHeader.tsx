import { memo, type MouseEvent as ReactMouseEvent } from 'react';
import { formatUsd, signClass } from '@app/format';
import { useTexts } from '@app/texts';
import type { ValueMode } from '../layout';
import { PositiveIntInput } from '../PositiveIntInput';
import { LineArrows } from './LineArrows';
import { SelectionMenu } from './SelectionMenu';
import { shownValueMode, ValueModePicker } from './ValueModePicker';

export interface SelectionHeaderProps {
  name: string;
  pnl: number;
  pnlApprox: boolean;
  pnlConhecido: boolean;
  ifLoses: number | null;
  edge: number | null;
  projected: { ifThisWins: number; ifThisLoses: number } | null;
  fee: number;
  stake: number;
  onStake(value: number): void;
  stakeMode: boolean;
  layMode: 'stake' | 'liability';
  onSetValueMode(mode: ValueMode): void;
  onNameContextMenu?: (e: ReactMouseEvent) => void;
  eventId?: string | null;
  currentTokenId: string;
  ordensAbertas: number;
  temPosicao: boolean;
  paresLivres: number;
  juntando: boolean;
  onJuntarPares?: () => void;
  onLiberarV2?: () => void;
  liberandoV2: boolean;
}

const WAITING = '…';

/** The selection's name, arrows, size box and value mode over the row of results. */
export function SelectionHeader(p: SelectionHeaderProps) {
  const t = useTexts().ladder;
  const d = t.dicas;
  const subject = p.name || d.esteResultado;
  const projected = p.projected;
  const lossSigned = p.ifLoses ?? p.pnl;

  const winTitle = [
    d.agoraVence(subject),
    p.ifLoses == null ? d.semPosicaoEsquerda : d.comPosicaoEsquerda,
    ...(p.pnlApprox ? [d.aproximado] : []),
  ].join(' ');
  const lossTitle = `${d.agoraPerde(subject)} ${p.ifLoses == null ? d.semPosicaoDireita : d.comPosicaoDireita}`;

  return (
    <div className="gt-selhdr">
      <SelectionTitleRow
        name={p.name}
        eventId={p.eventId}
        currentTokenId={p.currentTokenId}
        onNameContextMenu={p.onNameContextMenu}
        ordensAbertas={p.ordensAbertas}
        temPosicao={p.temPosicao}
        stake={p.stake}
        onStake={p.onStake}
        stakeMode={p.stakeMode}
        layMode={p.layMode}
        onSetValueMode={p.onSetValueMode}
      />
      <div className="gt-selhdr-row gt-selhdr-money" style={{ minHeight: 15 }}>
        <span className="gt-pl" data-pl="wins" data-sign={signClass(p.pnl)} title={winTitle}>
          {p.pnlConhecido ? `${p.pnlApprox ? '~' : ''}${formatUsd(p.pnl, true)}` : WAITING}
        </span>
        {projected && (
          <>
            <span className="gt-pl-arrow">→</span>
            <span
              className="gt-pl"
              data-pl="wins-projected"
              data-sign={signClass(projected.ifThisWins)}
              title={d.projVence(subject)}
            >
              {formatUsd(projected.ifThisWins, true)}
            </span>
          </>
        )}
        <span className="flex-1" />
        {p.fee > 0 && (
          <span className="gt-pl gt-pl-fee" title={d.taxa(formatUsd(p.fee))}>
            <span className="gt-pl-fee-mark">%</span>
            {formatUsd(p.fee).replace('$', '')}
          </span>
        )}
        <span className="flex-1" />
        {p.edge != null && !projected && (
          <span className="gt-pl gt-pl-edge" data-sign="up" title={d.pisoGarantido}>
            {`🔒 ${formatUsd(p.edge, true)}`}
          </span>
        )}
        {p.onLiberarV2 && (
          <button
            type="button"
            className="gt-juntar"
            data-btn="v2"
            disabled={p.liberandoV2}
            title={t.v2.dica}
            onClick={p.onLiberarV2}
          >
            {p.liberandoV2 ? '🔓 …' : `🔓 ${t.v2.botao}`}
          </button>
        )}
        {p.onJuntarPares && p.paresLivres >= 1 && !projected && (
          <button
            type="button"
            className="gt-juntar"
            data-btn="juntar"
            disabled={p.juntando}
            title={t.juntar.dica(p.paresLivres)}
            onClick={p.onJuntarPares}
          >
            {p.juntando ? '⇄ …' : `⇄ ${formatUsd(Math.floor(p.paresLivres * 100) / 100)}`}
          </button>
        )}
        {(p.ifLoses != null || projected) && (
          <>
            <span className="gt-pl" data-pl="loses" data-sign={signClass(lossSigned)} title={lossTitle}>
              {p.pnlConhecido ? formatUsd(lossSigned, true) : WAITING}
            </span>
            {projected && (
              <>
                <span className="gt-pl-arrow">→</span>
                <span
                  className="gt-pl"
                  data-pl="loses-projected"
                  data-sign={signClass(projected.ifThisLoses)}
                  title={d.projPerde(subject)}
                >
                  {formatUsd(projected.ifThisLoses, true)}
                </span>
              </>
            )}
          </>
        )}
      </div>
    </div>
  );
}

type TitleRowProps = Pick<
  SelectionHeaderProps,
  | 'name'
  | 'eventId'
  | 'currentTokenId'
  | 'onNameContextMenu'
  | 'ordensAbertas'
  | 'temPosicao'
  | 'stake'
  | 'onStake'
  | 'stakeMode'
  | 'layMode'
  | 'onSetValueMode'
>;

/**
 * The name, arrows, size box and value mode. Kept apart from the results
 * row, which follows the hovered price: moving over the ladder redraws the
 * figures, not the menus and the size box.
 */
const SelectionTitleRow = memo(function SelectionTitleRow(p: TitleRowProps) {
  const t = useTexts().ladder;
  return (
    <div className="gt-selhdr-row">
      {p.eventId ? (
        <SelectionMenu
          name={p.name}
          eventId={p.eventId}
          currentTokenId={p.currentTokenId}
          onNameContextMenu={p.onNameContextMenu}
        />
      ) : (
        <span className="gt-selhdr-name" title={p.name}>
          {p.name}
        </span>
      )}
      {p.eventId && p.currentTokenId && (
        <LineArrows
          eventId={p.eventId}
          currentTokenId={p.currentTokenId}
          ordensAbertas={p.ordensAbertas}
          temPosicao={p.temPosicao}
        />
      )}
      <PositiveIntInput
        className="gt-stakebox"
        value={p.stake}
        onChange={p.onStake}
        title={p.stakeMode ? t.valorEmDinheiro : t.valorEmCotas}
      />
      <ValueModePicker mode={shownValueMode(p.stakeMode, p.layMode)} onPick={p.onSetValueMode} />
    </div>
  );
});
