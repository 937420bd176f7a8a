import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { CatalogueEvent } from '../catalogue';
import { eventToMarkets } from '../catalogue';
import type { MarketsViewProps } from '../page/viewProps';
import { getLeague, getSportEmoji, getSportType } from './sports';
import { DARK_SWITCH_TITLES, ExchangeStatusChip } from './MarketsHeader';
import { MarketsTree } from './MarketsTree';

afterEach(() => localStorage.clear());

const market = (id: string) => ({
  id,
  question: `Q ${id}`,
  groupItemTitle: `M ${id}`,
  outcomes: '["Yes","No"]',
  outcomePrices: '["0.5","0.5"]',
  clobTokenIds: `["y${id}","n${id}"]`,
});

const game = (i: number, code: string | null, extra: Partial<CatalogueEvent> = {}): CatalogueEvent => ({
  id: i,
  slug: `game-${i}`,
  title: `Game ${String(i).padStart(3, '0')}`,
  markets: [market(String(i))],
  ...(code ? { sport: { sport: code }, series: [{ title: `${code.toUpperCase()} 2025/26` }] } : {}),
  ...extra,
});

function props(over: Partial<MarketsViewProps> = {}): MarketsViewProps {
  return {
    loading: false,
    carregandoMais: false,
    reloadEvents: vi.fn(async () => undefined),
    events: [],
    category: 'all',
    setCategory: vi.fn(),
    categories: [
      { id: 'all', label: 'Tudo' },
      { id: 'sports', label: 'Esportes' },
    ],
    search: '',
    setSearch: vi.fn(),
    statusFilter: 'all',
    setStatusFilter: vi.fn(),
    statusGroups: [{ label: null, choices: [{ id: 'all', label: 'Qualquer data' }] }],
    walletBalance: null,
    userEmail: 'Carteira local',
    navigate: vi.fn(),
    handleLogout: vi.fn(async () => undefined),
    getLeague,
    getSportEmoji,
    getSportType,
    getLogicals: eventToMarkets,
    completarEventos: vi.fn(),
    estadoDosResumos: new Map(),
    getTimeStatus: () => null,
    openSelection: vi.fn(),
    openOrders: [],
    loadingOrders: false,
    fetchOpenOrders: vi.fn(async () => undefined),
    cancelOrder: vi.fn(async () => undefined),
    positions: [],
    loadingPositions: false,
    fetchPositions: vi.fn(async () => undefined),
    openPosition: vi.fn(),
    ...over,
  };
}

const games = () => screen.queryAllByTestId('game');
const openMarkets = () => screen.queryAllByTestId('market').length;

describe('search within open groups', () => {
  const events = [game(1, 'epl'), game(2, 'epl'), game(3, 'nba')];

  it('narrows to a hand-opened league, names it, and widens with its button', () => {
    const view = render(<MarketsTree {...props({ events })} />);
    fireEvent.click(screen.getByText('EPL'));
    expect(games()).toHaveLength(2);
    view.rerender(<MarketsTree {...props({ events, search: 'ga' })} />);
    expect(screen.getByText(/Buscando em:/).textContent).toContain('EPL');
    expect(games().map((g) => g.dataset.key)).toEqual(['game-1', 'game-2']);
    fireEvent.click(screen.getByText('Buscar em Tudo'));
    expect(games()).toHaveLength(3);
  });

  it('empties the open groups when the category changes', () => {
    const view = render(<MarketsTree {...props({ events })} />);
    fireEvent.click(screen.getByText('NBA'));
    expect(games()).toHaveLength(1);
    view.rerender(<MarketsTree {...props({ events, category: 'sports' })} />);
    view.rerender(<MarketsTree {...props({ events, category: 'all' })} />);
    expect(games()).toHaveLength(0);
  });

  it.each([
    [40, 40],
    [41, 0],
  ])('with %i games, games open by themselves: %i markets shown', (count, shown) => {
    const many = Array.from({ length: count }, (_, i) => game(i + 1, 'epl'));
    render(<MarketsTree {...props({ events: many, search: 'ga' })} />);
    expect(openMarkets()).toBe(shown);
  });
});

it('a star neither opens nor closes its league, and a starred game comes first', () => {
  const events = [game(1, 'epl'), game(2, 'epl')];
  render(<MarketsTree {...props({ events })} />);
  const league = screen.getByTestId('league');
  fireEvent.click(within(league).getByTitle('Favoritar esta liga'));
  expect(games()).toHaveLength(0);
  fireEvent.click(league);
  fireEvent.click(within(games()[1]).getByTitle('Favoritar este jogo'));
  expect(games().map((g) => g.dataset.key)).toEqual(['game-2', 'game-1']);
  expect(openMarkets()).toBe(0);
});

it('a selection click opens its ladder', () => {
  const p = props({ events: [game(7, null)] });
  render(<MarketsTree {...p} />);
  fireEvent.click(screen.getByText('Game 007'));
  fireEvent.click(screen.getAllByTitle(/^Abrir ladder · /)[0]);
  expect(p.openSelection).toHaveBeenCalledWith(
    p.events[0],
    expect.objectContaining({ name: expect.any(String) }),
    expect.objectContaining({ clobId: 'y7' }),
  );
});

describe('summary-only games', () => {
  const summary = game(5, null, { markets: [], resumo: { mercados: 14 } });
  it.each([
    ['while loading', new Map(), 'Carregando mais 14 mercados…'],
    ['after a failure', new Map([['5', 'erro' as const]]), 'Os outros mercados deste jogo não carregaram.'],
  ])('%s', (_n, states, line) => {
    const p = props({ events: [summary], estadoDosResumos: states });
    render(<MarketsTree {...p} />);
    fireEvent.click(screen.getByText('Game 005'));
    expect(p.completarEventos).toHaveBeenCalledWith(['5']);
    expect(screen.getByText(line, { exact: false })).toBeTruthy();
    if (states.size) {
      fireEvent.click(screen.getByText('Tentar de novo'));
      expect(p.completarEventos).toHaveBeenCalledTimes(2);
    }
  });
});

it('only favourites with none at all explains how to star', () => {
  render(<MarketsTree {...props({ events: [game(1, 'epl')] })} />);
  fireEvent.click(screen.getByTitle('Mostrar só os favoritos'));
  expect(screen.getByTestId('empty').textContent).toContain('Nenhum favorito ainda');
});

it('the light/dark switch keeps its Portuguese tooltips in English', () => {
  localStorage.setItem('velatrix_lang', JSON.stringify({ lang: 'en' }));
  render(<MarketsTree {...props()} />);
  const sw = screen.getByTestId('dark-switch');
  expect(sw.title).toBe(DARK_SWITCH_TITLES.light);
  act(() => sw.click());
  expect(screen.getByTestId('dark-switch').title).toBe(DARK_SWITCH_TITLES.dark);
});

describe('exchange chip', () => {
  it.each([
    [{ estado: 'desconhecido', incidente: '', nosso: false }, 'Polymarket', false],
    [{ estado: 'ok', incidente: '', nosso: false }, 'Polymarket', false],
    [{ estado: 'fora', incidente: 'API down', nosso: true }, null, true],
  ] as const)('%j', (status, word, filled) => {
    render(<ExchangeStatusChip status={status} />);
    const chip = screen.getByTestId('exchange-chip');
    if (word) expect(chip.textContent).toBe(word);
    expect(chip.style.background !== '').toBe(filled);
    if (filled) expect(chip.title.split('\n')).toHaveLength(3);
  });

  it('shows desconhecido while no status has been read', () => {
    vi.stubGlobal(
      'fetch',
      vi.fn(() => new Promise(() => undefined)),
    );
    render(<MarketsTree {...props()} />);
    expect(screen.getByTestId('exchange-chip').dataset.estado).toBe('desconhecido');
    vi.unstubAllGlobals();
  });
});
