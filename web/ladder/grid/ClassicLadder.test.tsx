import { act, fireEvent, render } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { noteExchangeRefusal } from '@app/health';
import { LADDER_SESSION_KEY } from '@app/windows';
import { useBookStore } from '@market/bookStore';
import { LADDER_LAYOUT_KEY } from '../layout';
import { LadderPage } from '../LadderPage';
import { fakeLadderDeps } from '../window/fakeLadderDeps';
import { ladderWindow, readLadderParams, resetLadderWindow } from '../window';

// Every drawing of a row computes its cells once: the calls count the renders.
vi.mock('./cells', async (original) => {
  const m = await original<typeof import('./cells')>();
  return { ...m, rowCells: vi.fn(m.rowCells) };
});
const { rowCells } = await import('./cells');

const SEARCH = '?token=TOK&opp=OPP&cond=COND&title=Copa&popup=true';

function mount(layout: Record<string, unknown> = {}, session?: Record<string, unknown>) {
  localStorage.setItem(LADDER_LAYOUT_KEY, JSON.stringify(layout));
  if (session) localStorage.setItem(LADDER_SESSION_KEY, JSON.stringify(session));
  const fake = fakeLadderDeps({}, layout);
  resetLadderWindow();
  const c = ladderWindow(readLadderParams(SEARCH), () => fake.deps);
  const view = render(
    <MemoryRouter initialEntries={[`/ladder${SEARCH}`]}>
      <LadderPage />
    </MemoryRouter>,
  );
  const q = <T extends Element = HTMLElement>(sel: string) => view.container.querySelector<T>(sel);
  return { ...fake, c, view, q };
}

const storedSession = () => JSON.parse(localStorage.getItem(LADDER_SESSION_KEY) ?? '{}');

afterEach(() => {
  resetLadderWindow();
  localStorage.clear();
  useBookStore.setState({
    bids: new Map(),
    asks: new Map(),
    bestBid: 0,
    bestAsk: 1,
    bookStatus: 'offline',
    cruzadoNaFonte: false,
  });
});

describe('the ladder view', () => {
  it.each([
    { status: 'connecting', bestBid: 0.4, bestAsk: 0.45, crossed: false, text: 'SEM BOOK' },
    { status: 'resync', bestBid: 0.4, bestAsk: 0.45, crossed: false, text: 'RESSINCRONIZANDO' },
    { status: 'live', bestBid: 0.4, bestAsk: 0.45, crossed: true, text: 'BOOK CRUZADO' },
    { status: 'live', bestBid: 0.4, bestAsk: 0.45, crossed: false, text: null },
    { status: 'offline', bestBid: 0.4, bestAsk: 0.45, crossed: true, text: null },
    { status: 'connecting', bestBid: 0, bestAsk: 1, crossed: false, text: null },
  ] as const)(
    'book badge with status $status, book $bestBid/$bestAsk, crossed at source $crossed',
    ({ status, bestBid, bestAsk, crossed, text }) => {
      const { q } = mount();
      act(() => useBookStore.setState({ bookStatus: status, bestBid, bestAsk, cruzadoNaFonte: crossed }));
      expect(q('[data-badge="book"]')?.textContent ?? null).toBe(text);
    },
  );

  it("an exchange refusal puts the exchange badge in the book badge's place", () => {
    const { q } = mount();
    act(() => useBookStore.setState({ bookStatus: 'connecting', bestBid: 0.4, bestAsk: 0.45 }));
    expect(q('[data-badge="book"]')?.textContent).toBe('SEM BOOK');
    act(() => noteExchangeRefusal('service temporarily unavailable'));
    const badge = q('[data-badge="exchange"]');
    expect([badge?.getAttribute('data-estado'), q('[data-badge="book"]')]).toEqual(['fora', null]);
    expect(badge?.getAttribute('title')).toContain('recusou uma ordem');
  });

  it('the user channel square is offline until the channel reports', () => {
    const { q } = mount();
    const square = q('[data-user-ws]')!;
    expect([square.getAttribute('data-user-ws'), square.getAttribute('title')]).toEqual(['offline', 'Offline']);
    expect(square.style.background).toBe('rgb(204, 0, 0)');
  });

  it('the header shows the live numbers the layout switches on', () => {
    const { q } = mount({ tituloUltimaOdd: true, tituloVolumeTotal: true, tituloPesoDinheiro: true });
    act(() =>
      useBookStore.setState({
        bids: new Map([[0.4, 300]]),
        asks: new Map([[0.45, 100]]),
        bestBid: 0.4,
        bestAsk: 0.45,
        lastTradePrice: 0.5,
        volumeByPrice: new Map([[0.5, 1234]]),
      }),
    );
    const hdr = (col: string) => q(`.gt-colhdr [data-col="${col}"]`)!;
    expect(hdr('back').textContent).toBe('75%');
    expect(hdr('back').querySelector('[data-tom="back"]')).not.toBeNull();
    expect(hdr('lay').textContent).toBe('25%');
    expect(hdr('lay').querySelector('[data-tom]')).toBeNull();
    expect(hdr('odd').querySelector('[data-tom="ltp"]')?.textContent).toBe('2.00');
    expect(hdr('vol').textContent).toBe('1234');
    expect(hdr('back').getAttribute('title')).toBe(
      'Back: profundidade do lado back — clique para fazer back nesta odd — % do dinheiro dos 5 primeiros níveis de cada lado',
    );
  });

  it('without live titles the header shows its labels', () => {
    const { q } = mount({ tituloUltimaOdd: false, tituloVolumeTotal: false, tituloPesoDinheiro: false });
    act(() => useBookStore.setState({ bids: new Map([[0.4, 300]]), bestBid: 0.4, lastTradePrice: 0.5 }));
    const labels = [...q('.gt-colhdr')!.children].map((c) => c.textContent);
    expect(labels).toEqual(['', 'P&L', 'MIN', 'LAY', 'ODD', 'BACK', 'VOL', '']);
  });

  it('the stake buttons mark the chosen size and choose another', () => {
    const { view } = mount({ stakes: [5, 25, 75] });
    act(() => useBookStore.getState().setSelectedSize(25));
    const buttons = [...view.container.querySelectorAll<HTMLButtonElement>('.gt-stakes button')];
    expect(buttons.map((b) => [b.textContent, b.getAttribute('data-on')])).toEqual([
      ['5', null],
      ['25', '1'],
      ['75', null],
    ]);
    fireEvent.click(buttons[2]);
    expect(useBookStore.getState().selectedSize).toBe(75);
  });

  it('a mouse-down anywhere acknowledges the resting-order alert, even one that a cell stops', () => {
    const { c, q, deps } = mount();
    act(() => c.store.getState().setPlantadaVelha(true));
    expect(q('[data-ladder]')!.classList.contains('gt-alerta-plantada')).toBe(true);
    const cell = q('.gt-colhdr [data-col="odd"]')!;
    cell.addEventListener('mousedown', (e) => e.stopPropagation());
    fireEvent.mouseDown(cell, { button: 0 });
    expect(c.store.getState().plantadaVelha).toBe(false);
    expect(deps.logDiag).toHaveBeenCalledWith('plantada.vista', expect.anything());
    expect(q('[data-ladder]')!.classList.contains('gt-alerta-plantada')).toBe(false);
  });

  it('the orders panel lists resting orders and fills, and cancels one', () => {
    const { c, view, trading } = mount();
    act(() =>
      c.store.setState({
        serverOrders: [{ id: 'ord-1', asset_id: 'OPP', side: 'BUY', price: '0.6', original_size: '20', size_matched: '0' }],
        fills: [
          { time: 100, asset: 'TOK', side: 'BUY', size: 12, price: 0.5, hash: 'a' },
          { time: 200, asset: 'OPP', side: 'BUY', size: 7, price: 0.75, hash: 'b' },
        ],
      }),
    );
    expect(view.getByText('Orders · 1 unmatched · 2 matched')).toBeTruthy();
    const rows = [...view.container.querySelectorAll('.gt-listrow')].map((r) => [...r.children].map((c) => c.textContent));
    expect(rows[0]).toEqual(['LAY', '2.50', '20', '']);
    // Newest fill first; a buy of the opposite token lays at 1 / (1 − 0.75).
    expect(rows.slice(1).map((r) => r.slice(0, 3))).toEqual([
      ['LAY', '4.00', '7'],
      ['BACK', '2.00', '12'],
    ]);
    fireEvent.click(view.getByTitle('Cancelar esta ordem'));
    expect(trading.cancelOrder).toHaveBeenCalledWith('ord-1');
  });

  it('the panels open as the session says and save each change merged into it', () => {
    const { view, q } = mount({}, { ordersVisible: false, graficoVisivel: false, width: 333 });
    expect(view.getByText('mostrar')).toBeTruthy();
    fireEvent.click(view.getByText('mostrar'));
    expect(storedSession()).toMatchObject({ ordersVisible: true, width: 333 });
    fireEvent.click(q('[data-btn="chart"]')!);
    expect(storedSession()).toMatchObject({ ordersVisible: true, graficoVisivel: true, width: 333 });
    expect(q('[data-btn="chart"]')!.getAttribute('data-on')).toBe('1');
  });

  it('the orders panel drag saves a rounded height within the stored range', () => {
    Object.defineProperty(window, 'innerHeight', { configurable: true, value: 1400 });
    const { q } = mount({}, { ordersVisible: true, ordersHeight: 150 });
    const hdr = q('[data-panel="orders"] .gt-panel-hdr')!;
    fireEvent.mouseDown(hdr, { button: 0, clientY: 1300 });
    fireEvent.mouseMove(window, { clientY: 100.4 });
    fireEvent.mouseUp(window);
    expect(storedSession().ordersHeight).toBe(900);
  });

  it('a page redraw with new handlers redraws no row', () => {
    // jsdom lays nothing out: give the scrolling element a height so that the virtual list draws rows.
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return this.hasAttribute('data-ladder-scroll') ? 400 : 0;
    });
    const { c, view } = mount();
    expect(view.container.querySelectorAll('.gt-row').length).toBeGreaterThan(0);
    vi.mocked(rowCells).mockClear();
    // The hover lands in the page's state: the page draws again and makes its handlers anew.
    act(() => c.store.getState().setHoveredCell({ side: 'back', price: 0.5 }));
    act(() => c.store.getState().setHoveredCell(null));
    expect(rowCells).not.toHaveBeenCalled();
    vi.restoreAllMocks();
  });

  it('a level change redraws its own row only; a new book with the same levels redraws none', () => {
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return this.hasAttribute('data-ladder-scroll') ? 400 : 0;
    });
    const { view } = mount();
    const price = Number(view.container.querySelector('.gt-row')!.getAttribute('data-price'));
    const book = () => ({ bids: new Map([[price, 30]]), volumeByPrice: new Map([[price, 5]]) });
    vi.mocked(rowCells).mockClear();
    act(() => useBookStore.setState(book()));
    expect(rowCells).toHaveBeenCalledTimes(1);
    vi.mocked(rowCells).mockClear();
    act(() => useBookStore.setState(book()));
    expect(rowCells).not.toHaveBeenCalled();
    vi.restoreAllMocks();
  });

  it('collapsing draws only the title bar and no status bar', () => {
    const { q, c } = mount();
    fireEvent.click(q('[data-btn="collapse"]')!);
    expect(c.store.getState().collapsed).toBe(true);
    expect(q('.gt-stakes')).toBeNull();
    expect(q('[data-btn="collapse"]')!.getAttribute('title')).toBe('Expandir a janela');
  });
});
