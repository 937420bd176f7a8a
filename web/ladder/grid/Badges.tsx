/** The status strip's badges: the user channel's square, and the exchange's or the book's state. */
import { RegionBadge, exchangeInTrouble, exchangeTroubleHelp, useExchangeStatus } from '@app/health';
import { useTexts } from '@app/texts';
import { useBookStore } from '@market/bookStore';
import { useWindowSlice } from './windowState';

const USER_WS_COLOURS = { live: '#008000', connecting: '#d08700', offline: '#cc0000' } as const;
// Fixed wording, the same in every language.
const USER_WS_TITLES = { live: 'Ao vivo', connecting: 'Reconectando…', offline: 'Offline' } as const;

const BADGE_STYLE = {
  flexShrink: 0,
  color: '#ffffff',
  fontWeight: 700,
  padding: '0 3px',
  border: '1px solid rgb(0 0 0 / 35%)',
} as const;

/** The user channel's state as a coloured square. */
function UserChannelSquare() {
  const userWs = useWindowSlice((s) => s.userWsStatus);
  return (
    <span
      data-user-ws={userWs}
      title={USER_WS_TITLES[userWs]}
      style={{
        width: 6,
        height: 6,
        flexShrink: 0,
        border: '1px solid rgb(0 0 0 / 35%)',
        background: USER_WS_COLOURS[userWs],
      }}
    />
  );
}

/** While the exchange is reported down or unstable its badge takes the book badge's place. */
function ExchangeOrBookBadge() {
  const t = useTexts().corretora;
  const status = useExchangeStatus();
  if (!exchangeInTrouble(status)) return <BookBadge />;
  return (
    <span
      data-badge="exchange"
      data-estado={status.estado}
      title={exchangeTroubleHelp(status, t).join('\n')}
      style={{ ...BADGE_STYLE, background: status.estado === 'fora' ? '#8a1c1c' : '#7a5a12' }}
    >
      {status.estado === 'fora' ? t.fora : t.instavel}
    </span>
  );
}

/** The book badge: shown only with some book and a feed that is not off. */
function BookBadge() {
  const t = useTexts().ladder;
  const status = useBookStore((s) => s.bookStatus);
  const crossedAtSource = useBookStore((s) => s.cruzadoNaFonte);
  const someBook = useBookStore((s) => s.bestBid > 0 || s.bestAsk < 1);
  if (!someBook || status === 'offline') return null;
  let badge: { text: string; help: string; bg: string } | null = null;
  if (status === 'connecting') badge = { text: t.semBook, help: t.semBookAjuda, bg: '#7a1f1f' };
  else if (status === 'resync') badge = { text: t.ressincronizando, help: t.ressincronizandoAjuda, bg: '#7a5a12' };
  else if (status === 'live' && crossedAtSource) badge = { text: t.bookCruzado, help: t.bookCruzadoAjuda, bg: '#7a5a12' };
  if (!badge) return null;
  return (
    <span data-badge="book" title={badge.help} style={{ ...BADGE_STYLE, background: badge.bg }}>
      {badge.text}
    </span>
  );
}

/** The badges at the head of the status strip. */
export function StatusBadges() {
  return (
    <>
      <UserChannelSquare />
      <ExchangeOrBookBadge />
      <RegionBadge compacto />
    </>
  );
}
