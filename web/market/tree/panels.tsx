/** The markets window's panels: the trader's positions and open orders. */
import { useMemo, useState } from 'react';
import type { Texts } from '@app/texts';
import type { MarketsOrderRow } from '../page/controller';
import type { MarketsOrdersView, MarketsPositionsView } from '../page/viewProps';
import { centsText, moneyText, percentText, positionLists, type PositionCard } from '../page/positions';

export function PositionsPanel({ props, texts }: { props: MarketsPositionsView; texts: Texts }) {
  const lists = useMemo(() => positionLists(props.positions), [props.positions]);
  const [showSettled, setShowSettled] = useState(false);
  const row = (c: PositionCard, dim = false) => (
    <div
      key={c.tokenId}
      role="button"
      tabIndex={0}
      className="flex cursor-pointer gap-2 px-2 py-0.5 text-xs"
      style={dim ? { opacity: 0.6 } : undefined}
      onClick={() => props.openPosition(c)}
    >
      <span className="flex-1 truncate">{c.title || texts.mercados.mercadoSemNome}</span>
      <span>{c.outcome || '?'}</span>
      <span>
        {centsText(c.avgPrice)} → {centsText(c.curPrice)}
      </span>
      <span>{moneyText(c.value)}</span>
      <span style={{ color: c.pnl >= 0 ? 'var(--mk-lucro)' : 'var(--mk-prejuizo)' }}>
        {moneyText(c.pnl, true)} ({percentText(c.pctPnl)})
      </span>
    </div>
  );
  return (
    <div data-testid="positions-panel" className="overflow-auto border-b" style={{ maxHeight: '30vh' }}>
      <div className="flex items-center gap-2 px-2 py-1 text-xs font-bold">
        <span>{texts.mercados.emJogoTotal(lists.totals.count, moneyText(lists.totals.value))}</span>
        <span style={{ color: lists.totals.pnl >= 0 ? 'var(--mk-lucro)' : 'var(--mk-prejuizo)' }}>
          {moneyText(lists.totals.pnl, true)} ({percentText(lists.totals.pct)})
        </span>
        <button type="button" onClick={() => void props.fetchPositions()} title={texts.mercados.atualizar}>
          ↻
        </button>
      </div>
      {lists.active.length ? lists.active.map((c) => row(c)) : <div className="px-2 text-xs">{texts.mercados.semPosicoes}</div>}
      {lists.settled.length > 0 && (
        <>
          <button type="button" className="px-2 text-xs" style={{ opacity: 0.6 }} onClick={() => setShowSettled(!showSettled)}>
            {texts.mercados.encerradas(lists.settled.length)}{' '}
            {lists.redeemableCount > 0 && texts.mercados.aResgatar(lists.redeemableCount)}
          </button>
          {showSettled && lists.settled.map((c) => row(c, true))}
        </>
      )}
    </div>
  );
}

function OrderRowView({ order, props, texts }: { order: MarketsOrderRow; props: MarketsOrdersView; texts: Texts }) {
  const price = Number(order.price);
  const buy = String(order.side ?? '').toUpperCase() === 'BUY';
  return (
    <div className="flex items-center gap-2 px-2 py-0.5 text-xs">
      <b style={{ color: buy ? 'var(--mk-azul)' : 'var(--mk-prejuizo)' }}>{buy ? 'BUY' : 'SELL'}</b>
      <span>odd {price > 0 ? (1 / price).toFixed(2) : '—'}</span>
      <span>
        {String(order.size_matched ?? 0)}/{String(order.original_size ?? 0)}
      </span>
      <button type="button" className="underline" onClick={() => void props.cancelOrder(order.id)}>
        {texts.mercados.cancelar}
      </button>
    </div>
  );
}

export function OrdersPanel({ props, texts }: { props: MarketsOrdersView; texts: Texts }) {
  return (
    <div data-testid="orders-panel" className="overflow-auto border-b" style={{ maxHeight: '26vh' }}>
      <div className="flex items-center gap-2 px-2 py-1 text-xs font-bold">
        {texts.mercados.ordensAbertasContagem(props.openOrders.length)}
        <button type="button" onClick={() => void props.fetchOpenOrders()} title={texts.mercados.atualizar}>
          ↻
        </button>
      </div>
      {props.openOrders.length ? (
        props.openOrders.map((o) => <OrderRowView key={o.id} order={o} props={props} texts={texts} />)
      ) : (
        <div className="px-2 text-xs">{texts.mercados.semOrdens}</div>
      )}
    </div>
  );
}
