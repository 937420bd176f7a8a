import { act, fireEvent, render } from '@testing-library/react';
import { useState } from 'react';
import { useBookStore } from '@market/bookStore';
import { columnTemplate, COLUMN_IDS, type ColumnId } from '../layout/columns';
import { buildPriceGrid } from '../math/priceGrid';
import type { RowClicks, RowOrders } from '../state/derived';
import { rowCells } from './cells';
import { ClassicLadderRow, type ClassicLadderRowProps } from './ClassicLadderRow';

vi.mock('@app/diag', async (original) => ({ ...(await original<typeof import('@app/diag')>()), logDiag: vi.fn() }));
// Every drawing of a row computes its cells once: the calls count the renders.
vi.mock('./cells', async (original) => {
  const m = await original<typeof import('./cells')>();
  return { ...m, rowCells: vi.fn(m.rowCells) };
});
const { logDiag } = await import('@app/diag');

const PGRID = buildPriceGrid(0.01, false);
const COLS: ColumnId[] = [...COLUMN_IDS];
const GRID = columnTemplate(COLS);

function handlers() {
  return {
    handleTrade: vi.fn(),
    onCancel: vi.fn(),
    onCenter: vi.fn(),
    onCloseAt: vi.fn(),
    onHover: vi.fn(),
    onLeave: vi.fn(),
  };
}

function rowProps(over: Partial<ClassicLadderRowProps> = {}): ClassicLadderRowProps {
  return {
    price: 0.5,
    bestBid: 0,
    bestAsk: 1,
    posSize: 0,
    posAvg: 0,
    oppSize: 0,
    oppAvg: 0,
    realizedPnl: 0,
    pnlConhecido: true,
    feeSaida: null,
    ordersByPrice: new Map(),
    vooByPrice: new Map(),
    trendByPrice: new Map(),
    currentPrice: null,
    stakeMode: false,
    swapDepth: false,
    cols: COLS,
    grid: GRID,
    pgrid: PGRID,
    ...handlers(),
    ...over,
  };
}

const own = (p: number, o: Partial<RowOrders>) => new Map([[p, { backSize: 0, backIds: [], laySize: 0, layIds: [], ...o }]]);
const voo = (p: number, o: Partial<RowClicks>) => new Map([[p, { back: 0, lay: 0, cliquesBack: 0, cliquesLay: 0, ...o }]]);

function setBook(b: {
  bids?: [number, number][];
  asks?: [number, number][];
  vol?: [number, number][];
  dir?: [number, 1 | -1][];
}) {
  useBookStore.setState({
    bids: new Map(b.bids ?? []),
    asks: new Map(b.asks ?? []),
    volumeByPrice: new Map(b.vol ?? []),
    tradeDirByPrice: new Map(b.dir ?? []),
  });
}

function renderRow(props: ClassicLadderRowProps) {
  const view = render(<ClassicLadderRow {...props} />);
  const cell = (col: ColumnId) => view.container.querySelector<HTMLElement>(`[data-col="${col}"]`)!;
  return { view, cell, props };
}

beforeEach(() => {
  setBook({});
  vi.mocked(logDiag).mockClear();
  vi.mocked(rowCells).mockClear();
});

describe('a ladder row', () => {
  it.each([
    {
      case: 'own back and own lay: "both", the back amount',
      props: { ordersByPrice: own(0.5, { backSize: 20, backIds: ['b'], laySize: 30, layIds: ['l'] }) },
      mybets: { side: 'both', text: '20' },
      odd: { state: 'mine-back', text: '20', mine: true },
    },
    {
      case: 'own lay only',
      props: { ordersByPrice: own(0.5, { laySize: 30, layIds: ['l'] }) },
      mybets: { side: 'lay', text: '30' },
      odd: { state: 'mine-lay', text: '30', mine: true },
    },
    {
      case: 'a back click in flight',
      props: { vooByPrice: voo(0.5, { back: 15, cliquesBack: 1 }) },
      mybets: { side: 'voo-back', text: '15' },
      odd: { state: 'voo-back', text: '15', mine: true },
    },
    {
      case: 'a lay click in flight beside an own back: the own back wins',
      props: { ordersByPrice: own(0.5, { backSize: 8, backIds: ['b'] }), vooByPrice: voo(0.5, { lay: 15, cliquesLay: 1 }) },
      mybets: { side: 'back', text: '8' },
      odd: { state: 'mine-back', text: '8', mine: true },
    },
    {
      case: 'money mode, own lay of 100 at 0.40',
      props: { price: 0.4, stakeMode: true, ordersByPrice: own(0.4, { laySize: 100, layIds: ['l'] }) },
      mybets: { side: 'lay', text: '40' },
      odd: { state: 'mine-lay', text: '$40', mine: true },
    },
    {
      case: 'share mode, own lay of 100 at 0.40',
      props: { price: 0.4, ordersByPrice: own(0.4, { laySize: 100, layIds: ['l'] }) },
      mybets: { side: 'lay', text: '100' },
      odd: { state: 'mine-lay', text: '100', mine: true },
    },
    {
      case: 'nothing of mine, the row covers the current price',
      props: { currentPrice: 0.5 },
      mybets: { side: null, text: '' },
      odd: { state: 'ltp', text: '2.00', mine: false },
    },
    {
      case: 'nothing, no current price; a fine tick shows three decimals',
      props: { price: 0.123, pgrid: buildPriceGrid(0.001, false) },
      mybets: { side: null, text: '' },
      odd: { state: 'none', text: '8.130', mine: false },
    },
  ])('$case', ({ props, mybets, odd }) => {
    const { cell } = renderRow(rowProps(props));
    expect(cell('mybets').getAttribute('data-side')).toBe(mybets.side);
    expect(cell('mybets').textContent).toBe(mybets.text);
    expect(cell('odd').getAttribute('data-state')).toBe(odd.state);
    expect(cell('odd').textContent).toBe(odd.text);
    expect(cell('odd').querySelector('.gt-odd-mine') !== null).toBe(odd.mine);
  });

  it.each([
    {
      case: 'own orders: both cells cancel',
      props: { ordersByPrice: own(0.5, { backSize: 20, laySize: 30 }) },
      cancels: 2,
      centres: 0,
    },
    {
      case: 'a click in flight: nothing cancels, the odd centres',
      props: { vooByPrice: voo(0.5, { back: 15, cliquesBack: 1 }) },
      cancels: 0,
      centres: 1,
    },
    { case: 'no orders: the odd centres', props: {}, cancels: 0, centres: 1 },
  ])('clicks on mybets and odd with $case', ({ props, cancels, centres }) => {
    const { cell, props: p } = renderRow(rowProps(props));
    fireEvent.click(cell('mybets'));
    fireEvent.click(cell('odd'));
    expect(p.onCancel).toHaveBeenCalledTimes(cancels);
    if (cancels) expect(p.onCancel).toHaveBeenCalledWith(0.5);
    expect(p.onCenter).toHaveBeenCalledTimes(centres);
  });

  it.each([
    { case: 'a long position at 0.50', props: { posSize: 100, posAvg: 0.4 }, text: '10.00', sign: 'up', live: true },
    {
      case: 'a long position at 0.01',
      props: { price: 0.01, posSize: 100, posAvg: 0.4 },
      text: '-39.00',
      sign: 'dn',
      live: true,
    },
    {
      case: '100 or more shows no decimals',
      props: { price: 0.9, posSize: 250, posAvg: 0.4 },
      text: '125',
      sign: 'up',
      live: true,
    },
    {
      // net −200 shares: the exit sells the opposite side at 1 − p; 20 − 30 − 200 × 0.02 × 0.24
      case: 'fees on with net opposite shares',
      props: { price: 0.6, posSize: 100, posAvg: 0.4, oppSize: 300, oppAvg: 0.5, feeSaida: { r: 0.02, e: 1, to: true } },
      text: '-10.96',
      sign: 'dn',
      live: true,
    },
    {
      case: 'fees on with net long shares',
      props: { price: 0.5, posSize: 200, posAvg: 0.4, feeSaida: { r: 0.02, e: 1, to: true } },
      text: '19.00',
      sign: 'up',
      live: true,
    },
    { case: 'only a realised result', props: { realizedPnl: 3 }, text: '3.00', sign: 'up', live: false },
    {
      case: 'a reading not known yet',
      props: { pnlConhecido: false, posSize: 100, posAvg: 0.4 },
      text: '',
      sign: 'flat',
      live: true,
    },
    { case: 'nothing held or realised', props: { realizedPnl: 0.004 }, text: '', sign: 'flat', live: false },
  ])('P&L: $case', ({ props, text, sign, live }) => {
    const { cell, props: p } = renderRow(rowProps(props));
    expect(cell('pnl').textContent).toBe(text);
    expect(cell('pnl').getAttribute('data-sign')).toBe(sign);
    expect(cell('pnl').getAttribute('data-live')).toBe(live ? '1' : null);
    fireEvent.click(cell('pnl'));
    expect(p.onCloseAt).toHaveBeenCalledTimes(live ? 1 : 0);
    if (live) expect(p.onCloseAt).toHaveBeenCalledWith(p.price);
  });

  it.each([
    { current: null, zones: ['dn', 'dn', 'dn'], ltp: [false, false, false] },
    { current: 0.5, zones: ['up', 'at', 'dn'], ltp: [false, true, false] },
  ])('the range strip and the current odd with current price $current', ({ current, zones, ltp }) => {
    [0.4, 0.5, 0.6].forEach((price, i) => {
      const { cell, view } = renderRow(rowProps({ price, currentPrice: current }));
      expect(cell('bar').getAttribute('data-zone')).toBe(zones[i]);
      expect(cell('odd').getAttribute('data-state') === 'ltp').toBe(ltp[i]);
      view.unmount();
    });
  });

  it.each([
    { case: 'bids at the best ask are dropped', price: 0.55, bestBid: 0.5, bestAsk: 0.55, bids: 100, asks: 0, back: '', lay: '' },
    { case: 'asks at the best bid are dropped', price: 0.5, bestBid: 0.5, bestAsk: 0.55, bids: 0, asks: 70, back: '', lay: '' },
    { case: 'a crossed book shows both', price: 0.55, bestBid: 0.6, bestAsk: 0.55, bids: 100, asks: 70, back: '100', lay: '70' },
    { case: 'inside the spread', price: 0.52, bestBid: 0.5, bestAsk: 0.55, bids: 100, asks: 70, back: '100', lay: '70' },
  ])('depth: $case', ({ price, bestBid, bestAsk, bids, asks, back, lay }) => {
    setBook({ bids: [[price, bids]], asks: [[price, asks]] });
    const { cell } = renderRow(rowProps({ price, bestBid, bestAsk }));
    expect(cell('back').textContent).toBe(back);
    expect(cell('lay').textContent).toBe(lay);
    expect(cell('back').getAttribute('data-empty')).toBe(back ? null : '1');
    expect(cell('lay').getAttribute('data-empty')).toBe(lay ? null : '1');
  });

  it.each([
    { bids: 5000, stakeMode: false, swap: false, col: 'back', width: '100%', text: '5.000' },
    { bids: 9000, stakeMode: false, swap: false, col: 'back', width: '100%', text: '9.000' },
    { bids: 2500, stakeMode: false, swap: false, col: 'back', width: '50%', text: '2.500' },
    { bids: 2500, stakeMode: true, swap: false, col: 'back', width: '25%', text: '625' },
    { bids: 2500, stakeMode: false, swap: true, col: 'lay', width: '50%', text: '2.500' },
  ])(
    'a bid of $bids (money $stakeMode, swapped $swap) fills $width of the $col bar',
    ({ bids, stakeMode, swap, col, width, text }) => {
      setBook({ bids: [[0.25, bids]] });
      const { cell } = renderRow(rowProps({ price: 0.25, bestBid: 0.25, bestAsk: 0.3, stakeMode, swapDepth: swap }));
      expect(cell(col as ColumnId).querySelector<HTMLElement>('.gt-depth')!.style.width).toBe(width);
      expect(cell(col as ColumnId).textContent).toBe(text);
      // The engine keeps memory for every value an inline custom property takes: none on a streaming cell.
      const custom = (el: Element) => [...(el as HTMLElement).style].filter((name) => name.startsWith('--'));
      expect([cell(col as ColumnId), ...cell(col as ColumnId).querySelectorAll('*')].flatMap(custom)).toEqual([]);
    },
  );

  it('volume, its direction and the trend marks; a grouped row sums its ticks', () => {
    setBook({ vol: [[0.5, 40]], dir: [[0.5, -1]] });
    const marks = new Map([
      [
        0.5,
        [
          { slot: 2, dir: 1 },
          { slot: 7, dir: -1 },
        ],
      ],
    ]);
    const { cell, view } = renderRow(rowProps({ trendByPrice: marks }));
    expect(cell('vol').textContent).toBe('40');
    expect(cell('vol').getAttribute('data-dir')).toBe('dn');
    const ticks = [...cell('trend').querySelectorAll<HTMLElement>('.gt-trend-tick')];
    expect(ticks.map((t) => [t.style.left, t.getAttribute('data-dir')])).toEqual([
      ['25%', 'up'],
      ['75%', 'dn'],
    ]);
    view.unmount();

    const grouped = buildPriceGrid(0.001, true);
    const row = grouped.prices.find((p) => grouped.span(p) > 1)!;
    const k = Math.round(row * 1000);
    setBook({
      bids: [
        [k / 1000, 10],
        [(k + 1) / 1000, 5],
      ],
      vol: [
        [k / 1000, 2],
        [(k + 1) / 1000, 8],
      ],
      dir: [
        [k / 1000, -1],
        [(k + 1) / 1000, 1],
      ],
    });
    const g = renderRow(rowProps({ price: row, pgrid: grouped, bestAsk: 0.99, stakeMode: false }));
    expect(g.cell('back').textContent).toBe('15');
    expect(g.cell('vol').textContent).toBe('10');
    expect(g.cell('vol').getAttribute('data-dir')).toBe('up');
  });

  it('money mode shows the volume in money', () => {
    setBook({ vol: [[0.5, 40]] });
    const { cell } = renderRow(rowProps({ stakeMode: true }));
    expect(cell('vol').textContent).toBe('20');
  });

  it.each([
    { button: 0, mods: {}, calls: 1 },
    { button: 0, mods: { shiftKey: true, ctrlKey: true, altKey: true }, calls: 1 },
    { button: 1, mods: {}, calls: 0 },
    { button: 2, mods: {}, calls: 0 },
  ])('a mouse-down with button $button and modifiers $mods trades $calls time(s)', ({ button, mods, calls }) => {
    const { cell, props } = renderRow(rowProps({ price: 0.42 }));
    fireEvent.mouseDown(cell('back'), { button, ...mods });
    fireEvent.mouseDown(cell('lay'), { button, ...mods });
    expect(props.handleTrade).toHaveBeenCalledTimes(calls * 2);
    expect(logDiag).toHaveBeenCalledTimes(calls * 2);
    if (calls) {
      expect(vi.mocked(logDiag).mock.calls).toEqual([
        ['clique.pressionou', { lado: 'back', preco: 0.42 }],
        ['clique.pressionou', { lado: 'lay', preco: 0.42 }],
      ]);
      expect(vi.mocked(props.handleTrade).mock.calls).toEqual([
        ['back', 0.42],
        ['lay', 0.42],
      ]);
    }
  });

  it('a trading press starts no selection and still takes the focus from a field', () => {
    const { cell } = renderRow(rowProps({ price: 0.42 }));
    const field = document.createElement('input');
    document.body.append(field);
    field.focus();
    expect(fireEvent.mouseDown(cell('back'), { button: 0 })).toBe(false);
    expect(document.activeElement).not.toBe(field);
    field.remove();
  });

  it('entering and leaving a book cell report the hover', () => {
    const { cell, props } = renderRow(rowProps({ price: 0.42 }));
    fireEvent.mouseEnter(cell('lay'));
    fireEvent.mouseLeave(cell('lay'));
    expect(props.onHover).toHaveBeenCalledWith('lay', 0.42);
    expect(props.onLeave).toHaveBeenCalledTimes(1);
  });

  it('draws only the visible columns, in their order', () => {
    const cols: ColumnId[] = ['back', 'odd', 'lay'];
    const { view } = renderRow(rowProps({ cols, grid: columnTemplate(cols) }));
    expect([...view.container.querySelectorAll('[data-col]')].map((c) => c.getAttribute('data-col'))).toEqual(cols);
  });
});

/** The markup under `root`, attributes in name order (an attribute set again moves to the end of the list). */
function drawn(root: Element): string {
  return [...root.childNodes]
    .map((n) => {
      if (!(n instanceof Element)) return n.textContent ?? '';
      const attrs = [...n.attributes].map((a) => `${a.name}="${a.value}"`).sort();
      return `<${n.localName} ${attrs.join(' ')}>${drawn(n)}</${n.localName}>`;
    })
    .join('');
}

describe('what redraws a row', () => {
  const PRICES = [0.48, 0.49, 0.5, 0.51, 0.52];

  function mountRows(initial: Partial<ClassicLadderRowProps>, pgrid = PGRID, prices = PRICES) {
    let set: (p: Partial<ClassicLadderRowProps>) => void = () => {};
    const h = handlers();
    function Rows() {
      const [over, setOver] = useState<Partial<ClassicLadderRowProps>>(initial);
      set = (p) => setOver((o) => ({ ...o, ...p }));
      return prices.map((price) => <ClassicLadderRow key={price} {...rowProps({ ...h, pgrid, ...over, price })} />);
    }
    const view = render(<Rows />);
    vi.mocked(rowCells).mockClear();
    const redrawn = () => vi.mocked(rowCells).mock.calls.map((c) => c[0].price);
    return {
      update: (p: Partial<ClassicLadderRowProps>) => act(() => set(p)),
      redrawn,
      unmount: view.unmount,
      drawn: () => drawn(view.container),
    };
  }

  it('a deep-level delta redraws only its row; a grouped row once', () => {
    setBook({ bids: [[0.49, 10]] });
    const { redrawn, unmount } = mountRows({ bestBid: 0.49, bestAsk: 0.52 });
    act(() =>
      useBookStore.setState({
        bids: new Map([
          [0.49, 10],
          [0.5, 7],
        ]),
      }),
    );
    expect(redrawn()).toEqual([0.5]);
    unmount();

    const grouped = buildPriceGrid(0.001, true);
    const rows = grouped.prices.filter((p) => grouped.span(p) > 1).slice(20, 23);
    const g = mountRows({ bestBid: 0.1, bestAsk: 0.9 }, grouped, rows);
    const k = Math.round(rows[1] * 1000);
    act(() =>
      useBookStore.setState({
        bids: new Map([
          [k / 1000, 3],
          [(k + 2) / 1000, 4],
        ]),
      }),
    );
    expect(g.redrawn()).toEqual([rows[1]]);
  });

  it('new handlers from the page redraw nothing when they are stable, and every row when they are not', () => {
    const { update, redrawn } = mountRows({});
    update({ realizedPnl: 0 });
    expect(redrawn()).toEqual([]);
    update({ handleTrade: vi.fn() });
    expect(redrawn()).toEqual(PRICES);
  });

  const held = { posSize: 100, posAvg: 0.4, oppSize: 0, oppAvg: 0 };
  it.each([
    { change: 'realizedPnl', from: { realizedPnl: 1 }, to: { realizedPnl: 2 }, rows: PRICES },
    { change: 'pnlConhecido', from: { realizedPnl: 1 }, to: { pnlConhecido: false }, rows: PRICES },
    { change: 'posSize', from: held, to: { posSize: 150 }, rows: PRICES },
    { change: 'posAvg', from: held, to: { posAvg: 0.3 }, rows: PRICES },
    { change: 'oppSize', from: held, to: { oppSize: 20, oppAvg: 0.3 }, rows: PRICES },
    { change: 'feeSaida', from: held, to: { feeSaida: { r: 0.02, e: 1, to: true } }, rows: PRICES },
    { change: 'stakeMode', from: {}, to: { stakeMode: true }, rows: PRICES },
    { change: 'swapDepth', from: {}, to: { swapDepth: true }, rows: PRICES },
    { change: 'cols', from: {}, to: { cols: ['odd'] as ColumnId[] }, rows: PRICES },
    { change: 'grid', from: {}, to: { grid: '1fr' }, rows: PRICES },
    { change: 'pgrid', from: {}, to: { pgrid: buildPriceGrid(0.01, false) }, rows: PRICES },
    { change: 'own order', from: {}, to: { ordersByPrice: own(0.5, { backSize: 9, backIds: ['x'] }) }, rows: [0.5] },
    {
      change: 'a new map with the same own order',
      from: { ordersByPrice: own(0.5, { backSize: 9 }) },
      to: { ordersByPrice: own(0.5, { backSize: 9 }) },
      rows: [],
    },
    { change: 'in-flight click', from: {}, to: { vooByPrice: voo(0.51, { lay: 4, cliquesLay: 1 }) }, rows: [0.51] },
    { change: 'trend mark', from: {}, to: { trendByPrice: new Map([[0.49, [{ slot: 0, dir: 1 }]]]) }, rows: [0.49] },
    { change: 'bestAsk crossing rows', from: { bestBid: 0.48, bestAsk: 0.52 }, to: { bestAsk: 0.5 }, rows: [0.5, 0.51] },
    { change: 'bestBid crossing rows', from: { bestBid: 0.48, bestAsk: 0.52 }, to: { bestBid: 0.5 }, rows: [0.49, 0.5] },
    {
      change: 'bestBid inside the spread, no row crossed',
      from: { bestBid: 0.3, bestAsk: 0.7 },
      to: { bestBid: 0.31 },
      rows: [],
    },
    { change: 'a crossed book', from: { bestBid: 0.48, bestAsk: 0.52 }, to: { bestBid: 0.53 }, rows: [0.48, 0.52] },
    { change: 'currentPrice moving one row', from: { currentPrice: 0.5 }, to: { currentPrice: 0.51 }, rows: [0.5, 0.51] },
    { change: 'currentPrice appearing', from: {}, to: { currentPrice: 0.5 }, rows: [0.48, 0.49, 0.5] },
  ])('a change of $change redraws the rows it alters', ({ from, to, rows }) => {
    const { update, redrawn } = mountRows(from);
    update(to);
    expect(redrawn()).toEqual(rows);
  });

  // A row redraws only the cells whose values changed: each change must still reach every cell it alters.
  const depth = { bids: [[0.49, 10]], asks: [[0.51, 20]] } satisfies Parameters<typeof setBook>[0];
  it.each([
    { change: 'a bid size', from: {}, book: { ...depth, bids: [[0.49, 12]] } },
    {
      change: 'an ask laid',
      from: {},
      book: {
        ...depth,
        asks: [
          [0.51, 20],
          [0.5, 3],
        ],
      },
    },
    { change: 'a bid gone', from: {}, book: { ...depth, bids: [] } },
    { change: 'traded volume and its direction', from: {}, book: { ...depth, vol: [[0.5, 7]], dir: [[0.5, -1]] } },
    { change: 'realizedPnl', from: { realizedPnl: 1 }, to: { realizedPnl: 2.5 } },
    { change: 'a held position', from: {}, to: { posSize: 100, posAvg: 0.4 } },
    { change: 'own order', from: {}, to: { ordersByPrice: own(0.5, { backSize: 9, backIds: ['x'] }) } },
    { change: 'in-flight click', from: {}, to: { vooByPrice: voo(0.51, { lay: 4, cliquesLay: 1 }) } },
    { change: 'trend mark', from: {}, to: { trendByPrice: new Map([[0.49, [{ slot: 0, dir: 1 }]]]) } },
    { change: 'currentPrice', from: { currentPrice: 0.5 }, to: { currentPrice: 0.51 } },
    { change: 'best prices over the depth', from: { bestBid: 0.49, bestAsk: 0.51 }, to: { bestBid: 0.5, bestAsk: 0.52 } },
    { change: 'stakeMode', from: {}, to: { stakeMode: true } },
    { change: 'swapDepth', from: {}, to: { swapDepth: true } },
  ] as {
    change: string;
    from: Partial<ClassicLadderRowProps>;
    to?: Partial<ClassicLadderRowProps>;
    book?: Parameters<typeof setBook>[0];
  }[])('after $change the rows draw what rows drawn afresh draw', ({ from, to, book }) => {
    act(() => setBook(depth));
    const rows = mountRows(from);
    if (book) act(() => setBook(book));
    if (to) rows.update(to);
    const fresh = render(
      <>
        {PRICES.map((price) => (
          <ClassicLadderRow key={price} {...rowProps({ ...from, ...to, price })} />
        ))}
      </>,
    );
    expect(rows.drawn()).toBe(drawn(fresh.container));
    fresh.unmount();
    rows.unmount();
  });
});
