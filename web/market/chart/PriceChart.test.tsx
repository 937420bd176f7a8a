import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TEXTS_PT } from '@app/texts';
import type { BookTrade } from '@market/bookStore';
import type { TradeRow } from '@market/volume/tradeHistory';
import { PriceChart, PriceChartDepsContext, type PriceChartDeps, type PriceChartProps } from './PriceChart';

const t = TEXTS_PT.grafico;
const NOW = 1_800_000_000;
const row = (timestamp: number, price: number, size = 1, asset = 'tok'): TradeRow => ({ asset, price, size, timestamp });

function harness(opts: { full?: (TradeRow[] | null)[]; pages?: (TradeRow[] | null)[] } = {}) {
  const full = [...(opts.full ?? [[row(NOW - 120, 0.5)]])];
  const pages = [...(opts.pages ?? [])];
  const listeners = new Set<(t: BookTrade) => void>();
  let visible = true;
  const deps: PriceChartDeps = {
    cachedTradeHistory: vi.fn(async () => (full.length ? full.shift()! : null)),
    loadTradeHistory: vi.fn(async () => (pages.length ? pages.shift()! : null)),
    onBookTrade: (l) => (listeners.add(l), () => void listeners.delete(l)),
    useLastTradePrice: () => null,
    clockOffset: () => null,
    now: () => Date.now(),
    visible: () => visible,
    refreshMs: 15_000,
    liveBufferMs: 500,
  };
  const props: PriceChartProps = { token: 'tok', oposto: 'opp', cond: 'C', altura: 120, emDinheiro: false };
  const view = (p: Partial<PriceChartProps> = {}) => (
    <PriceChartDepsContext.Provider value={deps}>
      <PriceChart {...props} {...p} />
    </PriceChartDepsContext.Provider>
  );
  const r = render(view());
  return {
    deps,
    rerender: (p: Partial<PriceChartProps>) => r.rerender(view(p)),
    trade: (preco: number, size = 1) => listeners.forEach((l) => l({ preco, size, t: Date.now() / 1000 })),
    hide: () => (visible = false),
  };
}

const message = () => screen.queryByTestId('price-chart-message')?.textContent ?? null;
const header = () => screen.getByTestId('price-chart-header').textContent;
const settle = () => act(() => vi.advanceTimersByTimeAsync(0));

beforeEach(() => vi.useFakeTimers({ now: NOW * 1000 }));
afterEach(() => vi.useRealTimers());

describe('PriceChart loading', () => {
  it('shows failed without a condition id, and loads nothing', async () => {
    const h = harness();
    h.rerender({ cond: '' });
    await settle();
    expect(message()).toBe(t.falhou + t.tentarDeNovo);
  });

  it('shows loading, then the chart; a failed first load offers a retry that loads in full', async () => {
    const h = harness({ full: [null, [row(NOW - 60, 0.5, 3)]] });
    expect(message()).toBe(t.carregando);
    await settle();
    expect(message()).toBe(t.falhou + t.tentarDeNovo);
    fireEvent.click(screen.getByRole('button', { name: t.tentarDeNovo }));
    await settle();
    expect(message()).toBeNull();
    expect(h.deps.cachedTradeHistory).toHaveBeenCalledTimes(2);
    expect(header()).toContain(`${t.volume} 3`);
  });

  it("shows no trades when the history has none of this market's tokens", async () => {
    harness({ full: [[row(NOW - 60, 0.5, 1, 'other')]] });
    await settle();
    expect(message()).toBe(t.semNegocios);
  });

  it('adds a page every 15 s while visible; a failed page changes nothing, and none is asked while hidden', async () => {
    const h = harness({ full: [[row(NOW - 60, 0.5, 2)]], pages: [null, [row(NOW - 60, 0.5, 2), row(NOW + 10, 0.5, 5)]] });
    await settle();
    expect(header()).toContain(`${t.volume} 2`);
    await act(() => vi.advanceTimersByTimeAsync(15_000));
    expect(header()).toContain(`${t.volume} 2`);
    await act(() => vi.advanceTimersByTimeAsync(15_000));
    expect(header()).toContain(`${t.volume} 7`);
    h.hide();
    await act(() => vi.advanceTimersByTimeAsync(45_000));
    expect(h.deps.loadTradeHistory).toHaveBeenCalledTimes(2);
    expect(h.deps.loadTradeHistory).toHaveBeenCalledWith('C', 1);
  });

  it('adds live trades 500 ms after the first, and a token change empties them', async () => {
    const h = harness();
    await settle();
    await act(() => vi.advanceTimersByTimeAsync(5_000));
    act(() => {
      h.trade(0.55, 4);
      h.trade(0.56, 6);
    });
    await act(() => vi.advanceTimersByTimeAsync(499));
    expect(header()).toContain(`${t.volume} 1`);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(header()).toContain(`${t.volume} 11`);
    h.rerender({ token: 'opp', oposto: 'tok' });
    await settle();
    // The history row is the other token's now, at 1 − 0.5; the live trades are gone.
    expect(header()).toContain(`${t.volume} 1`);
  });
});

describe('PriceChart header', () => {
  it('chooses the range with its buttons and starts a resize only off them', async () => {
    const onIniciarArraste = vi.fn();
    const h = harness({ full: [[row(NOW - 3 * 86_400, 0.4, 9), row(NOW - 60, 0.5, 1)]] });
    h.rerender({ onIniciarArraste });
    await settle();
    expect(header()).toContain(t.porBarra('1h'));
    const button = (name: string) => screen.getByRole('button', { name });
    expect(button(t.tudo).getAttribute('aria-pressed')).toBe('true');
    fireEvent.mouseDown(button('15m'));
    fireEvent.click(button('15m'));
    expect(button('15m').getAttribute('aria-pressed')).toBe('true');
    expect(header()).toContain(t.porBarra('1min'));
    expect(header()).toContain(`${t.volume} 1`);
    expect(onIniciarArraste).not.toHaveBeenCalled();
    fireEvent.mouseDown(screen.getByText(t.titulo));
    expect(onIniciarArraste).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId('price-chart-header').getAttribute('title')).toMatch(/^Atualizado às \d\d:\d\d:\d\d/);
  });
});
