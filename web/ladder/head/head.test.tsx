import { act, fireEvent, render, waitFor } from '@testing-library/react';
import type { ShellBridge } from '@app/shellBridge';
import { currentTexts } from '@app/texts';
import { LADDER_LAYOUT_KEY } from '../layout';
import { favoriteMarketKey, MARKET_FAVORITES_KEY } from '@market/favorites';
import { EVENT } from './fixture';

vi.mock('@market/catalogue', async (original) => ({
  ...(await original<typeof import('@market/catalogue')>()),
  loadEventMarkets: vi.fn(),
}));
vi.mock('@app/windows', async (original) => ({
  ...(await original<typeof import('@app/windows')>()),
  switchLadderHere: vi.fn(),
}));
vi.mock('@app/toast', async (original) => ({ ...(await original<typeof import('@app/toast')>()), toast: vi.fn() }));

const { loadEventMarkets } = await import('@market/catalogue');
const { switchLadderHere } = await import('@app/windows');
const { toast } = await import('@app/toast');
const { SelectionHeader, SelectionMenu, MarketMenu } = await import('./index');
type HeaderProps = import('./SelectionHeader').SelectionHeaderProps;

const load = vi.mocked(loadEventMarkets);
const switchHere = vi.mocked(switchLadderHere);
const t = () => currentTexts().ladder;

// This window at (100, 40), 560 × 1640 physical pixels at scale 2: a window opened beside it goes to (338, 20).
const SHELL_ANSWERS: Record<string, unknown> = {
  'shell:window.list': ['main', 'ladder-test'],
  'shell:window.outer_position': { x: 100, y: 40 },
  'shell:window.outer_size': { width: 560, height: 1640 },
  'shell:window.scale_factor': 2,
};
const BESIDE = { x: 338, y: 20 };

/** A shell double that records the commands the page sends it. */
function fakeShell() {
  const calls: Array<[string, Record<string, unknown>]> = [];
  const bridge: ShellBridge = {
    label: 'ladder-test',
    invoke(name, args = {}) {
      calls.push([name, args]);
      return Promise.resolve(SHELL_ANSWERS[name] ?? null);
    },
    listen: () => () => {},
  };
  window.__velatrixShell = bridge;
  return { named: (name: string) => calls.filter(([n]) => n === name).map(([, a]) => a) };
}

const BASE: HeaderProps = {
  name: 'Over 2.5',
  pnl: 12.5,
  pnlApprox: false,
  pnlConhecido: true,
  ifLoses: null,
  edge: null,
  projected: null,
  fee: 0,
  stake: 10,
  onStake: () => {},
  stakeMode: false,
  layMode: 'stake',
  onSetValueMode: () => {},
  eventId: null,
  currentTokenId: 'o25',
  ordensAbertas: 0,
  temPosicao: false,
  paresLivres: 0,
  juntando: false,
  liberandoV2: false,
};

function header(props: Partial<HeaderProps> = {}) {
  const view = render(<SelectionHeader {...BASE} {...props} />);
  const q = <T extends Element = HTMLElement>(sel: string) => view.container.querySelector<T>(sel);
  const all = (sel: string) => [...view.container.querySelectorAll<HTMLElement>(sel)];
  return { ...view, q, all };
}

beforeEach(() => {
  load.mockResolvedValue(EVENT);
});
afterEach(() => {
  localStorage.clear();
  delete window.__velatrixShell;
  vi.clearAllMocks();
  vi.useRealTimers();
});

describe('the selection header', () => {
  const d = () => t().dicas;
  it.each([
    {
      case: 'without a position',
      props: {},
      wins: () => `${d().agoraVence('Over 2.5')} ${d().semPosicaoEsquerda}`,
      loses: null,
    },
    {
      case: 'with a position, approximate',
      props: { ifLoses: -4, pnlApprox: true },
      wins: () => `${d().agoraVence('Over 2.5')} ${d().comPosicaoEsquerda} ${d().aproximado}`,
      loses: () => `${d().agoraPerde('Over 2.5')} ${d().comPosicaoDireita}`,
    },
    {
      case: 'without a name, with a projection and no position',
      props: { name: '', projected: { ifThisWins: 3, ifThisLoses: -2 } },
      wins: () => `${d().agoraVence(d().esteResultado)} ${d().semPosicaoEsquerda}`,
      loses: () => `${d().agoraPerde(d().esteResultado)} ${d().semPosicaoDireita}`,
    },
  ])('second-line tooltips $case', ({ props, wins, loses }) => {
    const { q } = header(props);
    expect(q('[data-pl="wins"]')!.title).toBe(wins());
    if (loses) expect(q('[data-pl="loses"]')!.title).toBe(loses());
    else expect(q('[data-pl="loses"]')).toBeNull();
    if ('projected' in props) {
      expect(q('[data-pl="wins-projected"]')!.title).toBe(d().projVence(d().esteResultado));
      expect(q('[data-pl="loses-projected"]')!.title).toBe(d().projPerde(d().esteResultado));
    }
  });

  it('shows the results with their signs, and "…" in both while not known', () => {
    const known = header({ pnl: 12.5, ifLoses: -4, pnlApprox: true });
    expect(known.q('[data-pl="wins"]')!.textContent).toBe('~+$12.50');
    expect(known.q('[data-pl="wins"]')!.dataset.sign).toBe('up');
    expect(known.q('[data-pl="loses"]')!.textContent).toBe('-$4.00');
    expect(known.q('[data-pl="loses"]')!.dataset.sign).toBe('dn');
    known.unmount();
    const waiting = header({ pnl: 12.5, ifLoses: -4, pnlConhecido: false });
    expect(waiting.q('[data-pl="wins"]')!.textContent).toBe('…');
    expect(waiting.q('[data-pl="loses"]')!.textContent).toBe('…');
  });

  it('the loss side of a projection without a position is signed by the result now', () => {
    const { q } = header({ pnl: -1, projected: { ifThisWins: 5, ifThisLoses: -3 } });
    expect(q('[data-pl="loses"]')!.textContent).toBe('-$1.00');
    expect(q('[data-pl="loses-projected"]')!.textContent).toBe('-$3.00');
    expect(q('[data-pl="wins-projected"]')!.textContent).toBe('+$5.00');
    expect(q('[data-pl="wins-projected"]')!.dataset.sign).toBe('up');
  });

  it.each([
    { projected: null, floor: true, merge: true },
    { projected: { ifThisWins: 1, ifThisLoses: 1 }, floor: false, merge: false },
  ])('fee and floor chips, merge and approval buttons with projection $projected', ({ projected, floor, merge }) => {
    const onJuntarPares = vi.fn();
    const onLiberarV2 = vi.fn();
    const { q } = header({ projected, fee: 0.37, edge: 2.5, paresLivres: 12.349, onJuntarPares, onLiberarV2 });
    const fee = q('.gt-pl-fee')!;
    expect(fee.textContent).toBe('%0.37');
    expect(fee.title).toBe(t().dicas.taxa('$0.37'));
    const edge = q('.gt-pl-edge');
    expect(edge?.textContent ?? null).toBe(floor ? '🔒 +$2.50' : null);
    if (edge) expect(edge.title).toBe(t().dicas.pisoGarantido);
    const juntar = q<HTMLButtonElement>('[data-btn="juntar"]');
    expect(juntar?.textContent ?? null).toBe(merge ? '⇄ $12.34' : null);
    if (juntar) {
      expect(juntar.title).toBe(t().juntar.dica(12.349));
      fireEvent.click(juntar);
      expect(onJuntarPares).toHaveBeenCalledOnce();
    }
    const v2 = q<HTMLButtonElement>('[data-btn="v2"]')!;
    expect(v2.textContent).toBe(`🔓 ${t().v2.botao}`);
    expect(v2.title).toBe(t().v2.dica);
    fireEvent.click(v2);
    expect(onLiberarV2).toHaveBeenCalledOnce();
  });

  it('leaves out the buttons without their handlers, the fee at 0 and merges under one pair; busy buttons wait', () => {
    const bare = header({ fee: 0, paresLivres: 5 });
    expect(bare.q('.gt-pl-fee')).toBeNull();
    expect(bare.q('.gt-juntar')).toBeNull();
    bare.unmount();
    const few = header({ paresLivres: 0.99, onJuntarPares: () => {} });
    expect(few.q('[data-btn="juntar"]')).toBeNull();
    few.unmount();
    const busy = header({ paresLivres: 3, juntando: true, onJuntarPares: () => {}, onLiberarV2: () => {}, liberandoV2: true });
    expect(busy.q<HTMLButtonElement>('[data-btn="juntar"]')!.textContent).toBe('⇄ …');
    expect(busy.q<HTMLButtonElement>('[data-btn="juntar"]')!.disabled).toBe(true);
    expect(busy.q<HTMLButtonElement>('[data-btn="v2"]')!.textContent).toBe('🔓 …');
    expect(busy.q<HTMLButtonElement>('[data-btn="v2"]')!.disabled).toBe(true);
  });

  it.each([
    { stakeMode: false, title: () => t().valorEmCotas },
    { stakeMode: true, title: () => t().valorEmDinheiro },
  ])('the size box in money mode $stakeMode is bound to the stake', ({ stakeMode, title }) => {
    const onStake = vi.fn();
    const { q } = header({ stakeMode, onStake, stake: 25 });
    const box = q<HTMLInputElement>('.gt-stakebox')!;
    expect(box.title).toBe(title());
    expect(box.value).toBe('25');
    fireEvent.change(box, { target: { value: '40' } });
    expect(onStake).toHaveBeenCalledWith(40);
  });

  it('without an event: the plain name, no menu and no arrows', () => {
    const { q } = header();
    expect(q('.gt-selhdr-name')!.tagName).toBe('SPAN');
    expect(q('.gt-selhdr-name')!.title).toBe('Over 2.5');
    expect(q('.gt-setas')).toBeNull();
    expect(load).not.toHaveBeenCalled();
  });
});

describe('the value-mode picker', () => {
  it.each([
    { stakeMode: false, layMode: 'liability', mode: 'cotas', letter: 'C' },
    { stakeMode: true, layMode: 'stake', mode: 'stake', letter: '$' },
    { stakeMode: true, layMode: 'liability', mode: 'liability', letter: 'R' },
  ] as const)(
    'shows $mode for money $stakeMode and lay $layMode; a choice is handed on and closes',
    ({ stakeMode, layMode, mode, letter }) => {
      const onSetValueMode = vi.fn();
      const { q, all } = header({ stakeMode, layMode, onSetValueMode });
      const button = q<HTMLButtonElement>('.gt-sbtn')!;
      expect(button.dataset.mode).toBe(mode);
      expect(button.textContent).toBe(letter);
      const v = t().valores[mode];
      expect(button.title).toBe(`${v.label} — ${v.hint}. ${t().cliqueParaEscolher}`);
      fireEvent.click(button);
      const items = all('.gt-vmenu-item');
      expect(items.map((i) => i.textContent)).toEqual(['CCotas', '$Stake', 'RLiability']);
      expect(
        items.filter((i) => i.dataset.current === '1').map((i) => i.querySelector<HTMLElement>('.gt-vmenu-badge')!.dataset.mode),
      ).toEqual([mode]);
      fireEvent.click(items[2]);
      expect(onSetValueMode).toHaveBeenCalledWith('liability');
      expect(q('.gt-vmenu')).toBeNull();
    },
  );

  it.each([
    ['a mouse-down outside', () => fireEvent.mouseDown(document.body)],
    ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' })],
  ])('closes on %s, before the target sees the press', (_, close) => {
    const { q } = header();
    fireEvent.click(q('.gt-sbtn')!);
    expect(q('.gt-vmenu')).not.toBeNull();
    close();
    expect(q('.gt-vmenu')).toBeNull();
  });
});

describe('the line arrows', () => {
  const arrows = async (props: Partial<HeaderProps> = {}) => {
    const h = header({ eventId: 'ev1', ...props });
    await waitFor(() => expect(load).toHaveBeenCalledWith('ev1'));
    return h;
  };
  const up = (q: ReturnType<typeof header>['q']) => q<HTMLButtonElement>('.gt-seta[data-dir="up"]')!;
  const down = (q: ReturnType<typeof header>['q']) => q<HTMLButtonElement>('.gt-seta[data-dir="down"]')!;

  it('with open orders: ▲ asks and stays, ▲ again within 3 s switches', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    const { q } = await arrows({ currentTokenId: 'o25', ordensAbertas: 2 });
    await waitFor(() => expect(q('.gt-setas')).not.toBeNull());
    // Over 2.5 sits between nothing below and 3.5 above.
    expect(down(q).disabled).toBe(true);
    expect(down(q).title).toBe(t().setas.semMenor);
    expect(up(q).title).toBe(t().setas.maior('Total 3.5 · Over 3.5'));
    vi.setSystemTime(10_000);
    fireEvent.click(up(q));
    expect(toast).toHaveBeenLastCalledWith({
      title: t().setas.confirmarTitulo('Total 3.5 · Over 3.5'),
      description: t().setas.confirmarDetalhe(2, false),
    });
    expect(switchHere).not.toHaveBeenCalled();
    vi.setSystemTime(13_000);
    fireEvent.click(up(q));
    expect(switchHere).toHaveBeenCalledWith({
      tokenId: 'o35',
      title: 'Alfa x Beta — Total 3.5 · Over 3.5',
      oppTokenId: 'o35-opp',
      eventId: 'ev1',
    });
    expect(toast).toHaveBeenCalledTimes(1);
  });

  it('a press the other way in between asks again; a confirming press after more than 3 s asks again', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    const { q } = await arrows({ currentTokenId: 'o35', temPosicao: true });
    await waitFor(() => expect(q('.gt-setas')).not.toBeNull());
    expect(up(q).disabled).toBe(true);
    expect(up(q).title).toBe(t().setas.semMaior);
    // Only ▼ has a target from the largest line: two downs either side of a gap.
    vi.setSystemTime(0);
    fireEvent.click(down(q));
    vi.setSystemTime(3_001);
    fireEvent.click(down(q));
    expect(switchHere).not.toHaveBeenCalled();
    expect(toast).toHaveBeenCalledTimes(2);
    expect(toast).toHaveBeenLastCalledWith(expect.objectContaining({ description: t().setas.confirmarDetalhe(0, true) }));
    vi.setSystemTime(6_001);
    fireEvent.click(down(q));
    expect(switchHere).toHaveBeenCalledOnce();
    expect(switchHere.mock.calls[0][0].tokenId).toBe('o25');
  });

  it('▲, ▼, then ▲ at exactly 3,000 ms after the first ▲ asks for ▼ and then for ▲', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    // Three lines, the middle one shown: both arrows have a target.
    const three = {
      ...EVENT,
      items: [
        ...EVENT.items,
        {
          ...EVENT.items[0],
          m: {
            ...EVENT.items[0].m,
            key: 'tot15',
            name: 'Total 1.5',
            tipoId: 'totals|1.5|',
            selections: [{ label: 'Over 1.5', clobId: 'o15', price: '0.8' }],
          },
        },
      ],
    };
    load.mockResolvedValue(three);
    const { q } = await arrows({ currentTokenId: 'o25', ordensAbertas: 1 });
    await waitFor(() => expect(q('.gt-setas')).not.toBeNull());
    vi.setSystemTime(0);
    fireEvent.click(up(q));
    vi.setSystemTime(1_000);
    fireEvent.click(down(q));
    expect(toast).toHaveBeenLastCalledWith(expect.objectContaining({ title: t().setas.confirmarTitulo('Total 1.5 · Over 1.5') }));
    vi.setSystemTime(3_000);
    fireEvent.click(up(q));
    expect(switchHere).not.toHaveBeenCalled();
    expect(toast).toHaveBeenCalledTimes(3);
    // The ▲ now remembered is confirmed at exactly 3,000 ms after it.
    vi.setSystemTime(6_000);
    fireEvent.click(up(q));
    expect(switchHere).toHaveBeenCalledOnce();
    expect(switchHere.mock.calls[0][0].tokenId).toBe('o35');
  });

  it('without orders or a position one press switches', async () => {
    const { q } = await arrows({ currentTokenId: 'u25' });
    await waitFor(() => expect(q('.gt-setas')).not.toBeNull());
    fireEvent.click(up(q));
    expect(toast).not.toHaveBeenCalled();
    expect(switchHere.mock.calls[0][0]).toMatchObject({ tokenId: 'u35', title: 'Alfa x Beta — Total 3.5 · Under 3.5' });
  });

  it.each([
    ['a market with one line', async () => {}, 'alfa'],
    ['a failed load', () => load.mockRejectedValue(new Error('down')), 'o25'],
  ])('draws nothing for %s', async (_, arrange, token) => {
    await arrange();
    const { q } = await arrows({ currentTokenId: token });
    await act(async () => {});
    expect(q('.gt-setas')).toBeNull();
  });
});

describe('the selection menu', () => {
  type MenuProps = Parameters<typeof SelectionMenu>[0];
  const menu = (props: Partial<MenuProps> = {}) => {
    const view = render(<SelectionMenu eventId="ev1" name="Alfa" currentTokenId="alfa" {...props} />);
    const q = <T extends Element = HTMLElement>(sel: string) => view.container.querySelector<T>(sel);
    const all = (sel: string) => [...view.container.querySelectorAll<HTMLElement>(sel)];
    const name = () => q<HTMLButtonElement>('button.gt-selhdr-name')!;
    return { ...view, q, all, name };
  };

  it('loads on first opening, lists the market with odds, and switches or opens on clicks and right clicks', async () => {
    const shell = fakeShell();
    let resolve!: (v: typeof EVENT) => void;
    load.mockReturnValue(new Promise((r) => (resolve = r)));
    const { q, all, name } = menu();
    expect(name().title).toBe(t().trocarSelecao('Alfa'));
    expect(load).not.toHaveBeenCalled();
    fireEvent.click(name());
    expect(q('.gt-vmenu.gt-vmenu-esq')!.textContent).toBe(t().carregando);
    await act(async () => resolve(EVENT));
    const items = all('.gt-vmenu-item');
    expect(
      items.map((i) => [i.querySelector('.gt-vmenu-label')!.textContent, i.querySelector('.gt-menu-item-odd')!.textContent]),
    ).toEqual([
      ['Alfa', '2.00'],
      ['Beta', '3.33'],
      ['Empate', '—'],
    ]);
    expect(items[0].dataset.current).toBe('1');
    expect(items[0].title).toBe(t().selecaoDestaJanela);
    expect(items[1].title).toBe(t().trocaNestaJanela('Beta'));

    // Right click on the current one: nothing opens, the menu closes.
    const onCurrent = fireEvent.contextMenu(items[0]);
    expect(onCurrent).toBe(false);
    expect(q('.gt-vmenu')).toBeNull();
    expect(shell.named('shell:window.create')).toHaveLength(0);

    fireEvent.click(name());
    fireEvent.contextMenu(all('.gt-vmenu-item')[1]);
    await waitFor(() => expect(shell.named('shell:window.create')).toHaveLength(1));
    expect(shell.named('shell:window.create')[0]).toMatchObject({ title: 'Alfa x Beta — Vencedor · Beta', ...BESIDE });
    expect(q('.gt-vmenu')).toBeNull();
    expect(switchHere).not.toHaveBeenCalled();

    fireEvent.click(name());
    fireEvent.click(all('.gt-vmenu-item')[0]);
    expect(q('.gt-vmenu')).toBeNull();
    expect(switchHere).not.toHaveBeenCalled();
    fireEvent.click(name());
    fireEvent.click(all('.gt-vmenu-item')[1]);
    expect(switchHere.mock.calls[0][0]).toMatchObject({ tokenId: 'beta', eventId: 'ev1' });
    expect(load).toHaveBeenCalledOnce();
  });

  it('keeps a failure without a new attempt until the selection changes', async () => {
    load.mockRejectedValueOnce(new Error('down'));
    const { q, name, rerender } = menu();
    fireEvent.click(name());
    await waitFor(() => expect(q('.gt-vmenu')!.textContent).toBe(t().naoCarregou));
    fireEvent.click(name());
    fireEvent.click(name());
    await act(async () => {});
    expect(q('.gt-vmenu')!.textContent).toBe(t().naoCarregou);
    expect(load).toHaveBeenCalledOnce();
    rerender(<SelectionMenu eventId="ev1" name="Beta" currentTokenId="beta" />);
    await waitFor(() => expect(q('.gt-vmenu')!.querySelectorAll('.gt-vmenu-item')).toHaveLength(3));
    expect(load).toHaveBeenCalledTimes(2);
  });

  it('a right click on the name suppresses the system menu and is handed on', () => {
    const onNameContextMenu = vi.fn();
    const { name } = menu({ onNameContextMenu });
    expect(fireEvent.contextMenu(name())).toBe(false);
    expect(onNameContextMenu).toHaveBeenCalledOnce();
  });

  it('shows the empty text for a token outside the event', async () => {
    const { q, name } = menu({ currentTokenId: 'elsewhere' });
    fireEvent.click(name());
    await waitFor(() => expect(q('.gt-vmenu')!.textContent).toBe(t().semOutrasSelecoes));
  });
});

describe('the market menu', () => {
  const open = (token = 'alfa', onClose = vi.fn()) => {
    const view = render(<MarketMenu eventId="ev1" currentTokenId={token} onClose={onClose} />);
    const q = <T extends Element = HTMLElement>(sel: string) => view.container.querySelector<T>(sel);
    const all = (sel: string) => [...view.container.querySelectorAll<HTMLElement>(sel)];
    return { ...view, q, all, onClose };
  };

  it('lists the groups in order, skipping empty ones, and switches or opens', async () => {
    const shell = fakeShell();
    const { q, all, onClose } = open();
    expect(q('.gt-menu-body')!.textContent).toBe(t().carregando);
    await waitFor(() => expect(all('.gt-menu-group')).toHaveLength(2));
    expect(all('.gt-menu-group').map((g) => g.textContent)).toEqual(['Vencedor / Match Odds', 'Totais (Over/Under)']);
    expect(all('.gt-menu-market').map((m) => m.textContent)).toEqual(['Vencedor', 'Total 2.5', 'Total 3.5']);
    const items = all('.gt-menu-item');
    expect(items[0].dataset.current).toBe('1');
    expect(items[0].title).toBe(t().mercadoDestaJanela);
    expect(items[3].title).toBe(t().trocaNestaJanela('Over 2.5'));
    expect(items.map((i) => i.querySelector('.gt-menu-item-odd')!.textContent)).toEqual([
      '2.00',
      '3.33',
      '—',
      '1.67',
      '2.50',
      '4.00',
      '1.33',
    ]);
    expect(q('.gt-menu-hint')!.textContent).toBe(t().dicaMenuMercados);

    // A right click on the current selection opens it in a window of its own.
    expect(fireEvent.contextMenu(items[0])).toBe(false);
    await waitFor(() => expect(shell.named('shell:window.create')).toHaveLength(1));
    expect(shell.named('shell:window.create')[0]).toMatchObject({ title: 'Alfa x Beta — Vencedor · Alfa', ...BESIDE });
    expect(onClose).toHaveBeenCalledTimes(1);

    fireEvent.click(items[0]);
    expect(switchHere).not.toHaveBeenCalled();
    expect(onClose).toHaveBeenCalledTimes(2);
    fireEvent.click(items[3]);
    expect(switchHere.mock.calls[0][0]).toMatchObject({ tokenId: 'o25', title: 'Alfa x Beta — Total 2.5 · Over 2.5' });
    // Right clicks anywhere in it never show the system menu.
    expect(fireEvent.contextMenu(q('.gt-menu-hint')!)).toBe(false);
  });

  it('loads again at each opening; a failure and an empty event say so', async () => {
    load.mockRejectedValueOnce(new Error('down'));
    const first = open();
    await waitFor(() => expect(first.q('.gt-menu-body')!.textContent).toBe(t().naoCarregouMercados));
    expect(first.q('.gt-menu-hint')).toBeNull();
    first.unmount();
    const second = open();
    await waitFor(() => expect(second.all('.gt-menu-group')).toHaveLength(2));
    second.unmount();
    load.mockResolvedValueOnce({ ...EVENT, items: [] });
    const empty = open();
    await waitFor(() => expect(empty.q('.gt-menu-body')!.textContent).toBe(t().nenhumMercadoAberto));
    expect(load).toHaveBeenCalledTimes(3);
  });

  it('favourites only: none in the event, then the show-all row with the count lists everything until it closes', async () => {
    localStorage.setItem(LADDER_LAYOUT_KEY, JSON.stringify({ menuSoFavoritos: true }));
    const first = open();
    await waitFor(() => expect(first.q('.gt-menu-body .gt-empty')?.textContent).toBe(t().menuSemFavoritos));
    const showAll = first.q('[data-show-all]')!;
    expect(showAll.textContent).toBe(`${t().menuMostrarTodos}3`);
    fireEvent.click(showAll);
    expect(first.all('.gt-menu-market')).toHaveLength(3);
    expect(first.q('[data-show-all]')).toBeNull();
    first.unmount();
    const again = open();
    await waitFor(() => expect(again.q('[data-show-all]')).not.toBeNull());
    expect(again.all('.gt-menu-market')).toHaveLength(0);
  });

  it('favourites only lists a favourite type and a favourite market found by the game key', async () => {
    localStorage.setItem(LADDER_LAYOUT_KEY, JSON.stringify({ menuSoFavoritos: true }));
    const now = Date.now();
    const markets = { [favoriteMarketKey('alfa-beta', 'tot35')]: now, [favoriteMarketKey('other-game', 'tot25')]: now };
    localStorage.setItem(MARKET_FAVORITES_KEY, JSON.stringify({ types: ['moneyline||'], markets, games: {}, leagues: [] }));
    const { all } = open();
    await waitFor(() => expect(all('.gt-menu-market').map((m) => m.textContent)).toEqual(['Vencedor', 'Total 3.5']));
  });

  it.each([
    ['a mouse-down outside', () => fireEvent.mouseDown(document.body)],
    ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' })],
  ])('closes on %s; a press inside keeps it', async (_, close) => {
    const { q, onClose } = open();
    await waitFor(() => expect(q('.gt-menu-group')).not.toBeNull());
    fireEvent.mouseDown(q('.gt-menu-group')!);
    expect(onClose).not.toHaveBeenCalled();
    close();
    expect(onClose).toHaveBeenCalledOnce();
  });
});
