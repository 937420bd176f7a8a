import { buildPriceGrid } from '../math/priceGrid';
import { lastOddText, lastValueCache, moneyWeight, selectionValues, totalVolume, type SelectionInputs } from './headerValues';
import { draggedHeight, savedHeight } from './panelSizes';
import { thumbGeometry } from './OverlayScrollbar';

const m = (entries: [number, number][]) => new Map(entries);

describe('the column header live numbers', () => {
  it.each([
    { case: 'bids 300, asks 100', swap: false, back: 75, lay: 25 },
    { case: 'the same, swapped', swap: true, back: 25, lay: 75 },
  ])('money weight: $case', ({ swap, back, lay }) => {
    // The five best levels with shares count: the empty one is skipped, the far bid of 1,000 is the sixth.
    const bids = m([
      [0.4, 100],
      [0.39, 100],
      [0.38, 50],
      [0.37, 0],
      [0.36, 25],
      [0.35, 25],
      [0.1, 1000],
    ]);
    const asks = m([
      [0.45, 60],
      [0.46, 40],
    ]);
    expect(moneyWeight(bids, asks, 0.4, 0.45, false, swap)).toEqual({ back, lay });
  });

  it.each([
    {
      case: 'bids at or above the best ask are left out',
      bids: [
        [0.4, 100],
        [0.5, 900],
      ],
      asks: [[0.45, 100]],
      bb: 0.4,
      ba: 0.45,
      want: { back: 50, lay: 50 },
    },
    {
      case: 'a crossed book counts every level',
      bids: [[0.5, 300]],
      asks: [[0.45, 100]],
      bb: 0.5,
      ba: 0.45,
      want: { back: 75, lay: 25 },
    },
    {
      case: 'money mode weighs by price',
      bids: [[0.2, 100]],
      asks: [[0.8, 100]],
      bb: 0.2,
      ba: 0.8,
      money: true,
      want: { back: 20, lay: 80 },
    },
    { case: 'an empty book', bids: [], asks: [], bb: 0, ba: 1, want: null },
  ])('money weight: $case', ({ bids, asks, bb, ba, money = false, want }) => {
    expect(moneyWeight(m(bids as [number, number][]), m(asks as [number, number][]), bb, ba, money, false)).toEqual(want);
  });

  it.each([
    { t: 0.42, tick: 0.01, text: '2.38' },
    { t: 0.125, tick: 0.001, text: '8.000' },
    { t: 0, tick: 0.01, text: null },
    { t: 1, tick: 0.01, text: null },
    { t: null, tick: 0.01, text: null },
  ])('the last odd of $t on tick $tick', ({ t, tick, text }) => {
    expect(lastOddText(t, buildPriceGrid(tick, false))).toBe(text);
  });

  it('total volume counts positive sizes, in money by price', () => {
    const v = m([
      [0.5, 100],
      [0.2, 50],
      [0.3, -5],
    ]);
    expect([totalVolume(v, false), totalVolume(v, true)]).toEqual([150, 60]);
  });

  it('a cached number is recomputed only when one of its maps changes', () => {
    const fn = vi.fn(totalVolume);
    const cached = lastValueCache(fn);
    const a = m([[0.5, 1]]);
    cached(a, false);
    cached(a, false);
    cached(m([[0.5, 1]]), false);
    expect(fn).toHaveBeenCalledTimes(2);
  });
});

describe('the selection header values', () => {
  const base: SelectionInputs = {
    selectionLabel: 'Brasil',
    marketTitle: 'Copa',
    fallbackName: 'Seleção',
    realizedPnl: 0,
    pnlConhecido: true,
    position: null,
    hoveredCell: null,
    selectedSize: 10,
    stakeMode: false,
    layMode: 'stake',
    showFees: false,
    feeSchedule: { r: 0.02, e: 1, to: true },
  };
  const long = { size: 100, avgPrice: 0.4, oppSize: 0, oppAvg: 0 };
  const locked = { size: 100, avgPrice: 0.4, oppSize: 100, oppAvg: 0.5 };

  it.each([
    { case: 'nothing held', over: { realizedPnl: 5 }, want: { resultNow: 5, resultOther: null, floor: null, held: false } },
    { case: 'held', over: { position: long }, want: { resultNow: 60, resultOther: -40, floor: null, held: true } },
    { case: 'locked', over: { position: locked }, want: { resultNow: 10, resultOther: 10, floor: 10, held: true } },
    {
      case: 'locked, reading not known',
      over: { position: locked, pnlConhecido: false },
      want: { resultNow: 10, resultOther: 10, floor: null, held: true },
    },
  ])('$case', ({ over, want }) => {
    const v = selectionValues({ ...base, ...over });
    expect({ resultNow: v.resultNow, resultOther: v.resultOther, floor: v.floor, held: v.held }).toEqual(want);
    expect(v.projection).toBeNull();
  });

  it.each([
    { case: 'a hovered lay without fees', over: {}, want: { ifThisWins: 55, ifThisLoses: -35, fee: 0 } },
    // 10 shares × 0.02 × 0.5 × 0.5
    { case: 'a hovered lay with fees', over: { showFees: true }, want: { ifThisWins: 54.95, ifThisLoses: -35.05, fee: 0.05 } },
    {
      case: 'a hovered back in money',
      over: { stakeMode: true, hoveredCell: { side: 'back' as const, price: 0.25 } },
      want: { ifThisWins: 90, ifThisLoses: -50, fee: 0 },
    },
  ])('projection: $case', ({ over, want }) => {
    const v = selectionValues({ ...base, position: long, hoveredCell: { side: 'lay', price: 0.5 }, ...over });
    expect(v.projection!.ifThisWins).toBeCloseTo(want.ifThisWins, 9);
    expect(v.projection!.ifThisLoses).toBeCloseTo(want.ifThisLoses, 9);
    expect(v.projection!.fee).toBeCloseTo(want.fee, 9);
  });

  it.each([
    { case: 'a reading not known', over: { pnlConhecido: false, hoveredCell: { side: 'back' as const, price: 0.5 } } },
    { case: 'a price of 1', over: { hoveredCell: { side: 'back' as const, price: 1 } } },
  ])('no projection with $case', ({ over }) => {
    expect(selectionValues({ ...base, ...over }).projection).toBeNull();
  });

  it.each([
    { label: 'Brasil', title: 'Copa', name: 'Brasil' },
    { label: '', title: 'Copa', name: 'Copa' },
    { label: null, title: '', name: 'Seleção' },
  ])('the name from $label / $title', ({ label, title, name }) => {
    expect(selectionValues({ ...base, selectionLabel: label, marketTitle: title }).name).toBe(name);
  });
});

describe('panel drags', () => {
  it.each([
    { key: 'ordersHeight', start: 150, rise: 40, inner: 800, dragged: 190, saved: 190 },
    { key: 'ordersHeight', start: 150, rise: -500, inner: 800, dragged: 60, saved: 60 },
    { key: 'ordersHeight', start: 150, rise: 900, inner: 800, dragged: 600, saved: 600 },
    // 75 % of a 1,400 px window is past the stored range: the stored value keeps to it.
    { key: 'ordersHeight', start: 150, rise: 2000, inner: 1400, dragged: 1050, saved: 900 },
    { key: 'graficoHeight', start: 140, rise: -500, inner: 800, dragged: 70, saved: 70 },
    { key: 'graficoHeight', start: 140, rise: 0.4, inner: 800, dragged: 140.4, saved: 140 },
    { key: 'graficoHeight', start: 140, rise: 2000, inner: 1400, dragged: 840, saved: 600 },
  ] as const)('$key from $start rising $rise in $inner px', ({ key, start, rise, inner, dragged, saved }) => {
    const h = draggedHeight(key, start, 500, 500 - rise, inner);
    expect(h).toBeCloseTo(dragged, 9);
    expect(savedHeight(key, h)).toBe(saved);
  });
});

describe('the overlay thumb', () => {
  it.each([
    { client: 400, scroll: 400, top: 0, want: null },
    { client: 400, scroll: 401, top: 0, want: null },
    { client: 0, scroll: 900, top: 0, want: null },
    { client: 400, scroll: 800, top: 200, want: { height: 200, top: 100 } },
    { client: 400, scroll: 18000, top: 17600, want: { height: 14, top: 386 } },
  ])('client $client, scroll $scroll at $top', ({ client, scroll, top, want }) => {
    expect(thumbGeometry(client, scroll, top)).toEqual(want);
  });
});
