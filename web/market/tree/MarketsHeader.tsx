/** The markets window's header: the exchange's state, region, updates, balance, links, language, dark switch, settings and exit. */
import { COMMUNITY_URL, SOCIAL_URL } from '@app/endpoints';
import { openExternalUrl } from '@app/external';
import { RegionBadge, exchangeInTrouble, exchangeTroubleHelp, useExchangeStatus, type ExchangeStatus } from '@app/health';
import { LanguageChips, useTexts } from '@app/texts';
import { UpdateButton } from '@app/updates';
import { applyDarkSkins, isDarkMarketsSkin, useMarketsSkin } from '../skin';
import type { MarketsAccountView } from '../page/viewProps';

/** The light/dark switch's tooltips: the system's own words, in every language. */
export const DARK_SWITCH_TITLES = {
  light: 'Escurecer a lista e as ladders abertas',
  dark: 'Voltar ao claro — a lista e as ladders abertas juntas',
} as const;

const STATUS_COLORS = { ok: '#16a34a', instavel: '#d97706', fora: '#dc2626', desconhecido: '#9ca3af' } as const;

/** The exchange's state as a chip; a view of the status value. */
export function ExchangeStatusChip({ status }: { status: ExchangeStatus }) {
  const t = useTexts().corretora;
  const color = STATUS_COLORS[status.estado] ?? STATUS_COLORS.desconhecido;
  const trouble = exchangeInTrouble(status);
  const lines = [
    status.estado === 'instavel'
      ? t.instavel
      : status.estado === 'fora'
        ? t.fora
        : status.estado === 'ok'
          ? t.normal
          : t.desconhecido,
    ...exchangeTroubleHelp(status, t),
  ];
  return (
    <span
      data-testid="exchange-chip"
      data-estado={status.estado}
      title={lines.join('\n')}
      className="inline-flex items-center gap-1 rounded px-1.5 py-0.5 text-xs"
      style={trouble ? { background: color, color: '#fff', fontWeight: 700 } : undefined}
    >
      <span className="inline-block h-2 w-2 rounded-full" style={{ background: trouble ? '#fff' : color }} />
      {trouble ? (status.estado === 'instavel' ? t.instavel : t.fora) : 'Polymarket'}
    </span>
  );
}

function LiveChip() {
  return <ExchangeStatusChip status={useExchangeStatus()} />;
}

export interface MarketsHeaderProps extends Omit<MarketsAccountView, 'userEmail'> {
  /** The trader's open orders, which an update warns about. */
  openOrders: number;
}

export function MarketsHeader({ openOrders, walletBalance, navigate, handleLogout }: MarketsHeaderProps) {
  const t = useTexts().mercados;
  const { skin } = useMarketsSkin();
  const dark = isDarkMarketsSkin(skin);
  return (
    <div className="flex items-center gap-2 text-xs">
      <LiveChip />
      <RegionBadge avisarSozinho />
      <UpdateButton variant="classic" ordensAbertas={openOrders} />
      {walletBalance !== null && <span title={t.saldo}>pUSD {walletBalance}</span>}
      <button type="button" title={t.discord} onClick={() => void openExternalUrl(COMMUNITY_URL)}>
        💬
      </button>
      <button type="button" title={t.x} onClick={() => void openExternalUrl(SOCIAL_URL)}>
        𝕏
      </button>
      <LanguageChips />
      <button
        type="button"
        data-testid="dark-switch"
        aria-pressed={dark}
        title={dark ? DARK_SWITCH_TITLES.dark : DARK_SWITCH_TITLES.light}
        onClick={() => applyDarkSkins(!dark)}
      >
        {dark ? '☀' : '☾'}
      </button>
      <button type="button" title={t.configuracoes} onClick={() => navigate('/settings')}>
        ⚙
      </button>
      <button type="button" title={t.sair} onClick={() => void handleLogout()}>
        ⎋
      </button>
    </div>
  );
}
