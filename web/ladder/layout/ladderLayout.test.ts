import { act, renderHook } from '@testing-library/react';
import {
  LADDER_LAYOUT_DEFAULTS,
  LADDER_LAYOUT_KEY,
  LEGACY_STAKE_MODE_KEY,
  layModeOf,
  migrateValueMode,
  normalizeLadderLayout,
  readLadderLayout,
  useLadderLayout,
} from './ladderLayout';

beforeEach(() => localStorage.clear());

describe('normalizeLadderLayout', () => {
  it.each([null, undefined, 'x', 42, [], [1, 2], { order: 'odd', hidden: 'bar', stakes: 'many' }])(
    'reads garbage %j as the defaults',
    (stored) => {
      expect(normalizeLadderLayout(stored)).toEqual(LADDER_LAYOUT_DEFAULTS);
    },
  );

  it.each([
    [
      ['odd', 'back', 'lay'],
      ['trend', 'pnl', 'mybets', 'odd', 'back', 'vol', 'bar', 'lay'],
    ],
    [
      ['bar', 'odd', 'nope', 'odd'],
      ['trend', 'pnl', 'mybets', 'lay', 'bar', 'odd', 'back', 'vol'],
    ],
    [
      ['trend', 'pnl', 'lay', 'odd', 'back', 'vol'],
      ['trend', 'pnl', 'mybets', 'lay', 'odd', 'back', 'vol', 'bar'],
    ],
    [
      ['vol', 'vol', 'trend'],
      ['vol', 'bar', 'trend', 'pnl', 'mybets', 'lay', 'odd', 'back'],
    ],
    [[], LADDER_LAYOUT_DEFAULTS.order],
    [undefined, LADDER_LAYOUT_DEFAULTS.order],
  ])('repairs the order %j to %j', (order, repaired) => {
    expect(normalizeLadderLayout({ order }).order).toEqual(repaired);
  });

  it('keeps only known, hideable columns in `hidden`, once each', () => {
    expect(normalizeLadderLayout({ hidden: ['odd', 'vol', 'nope', 'vol', 'trend', 3] }).hidden).toEqual(['vol', 'trend']);
  });

  it.each([
    [
      [25.9, '50', 0, -5, 50, 7],
      [25, 50, 7],
    ],
    [
      [1, 2, 3, 4, 5, 6, 7, 8, 9],
      [1, 2, 3, 4, 5, 6, 7, 8],
    ],
    [[0.5, 'abc', null, Infinity], LADDER_LAYOUT_DEFAULTS.stakes],
    [[], LADDER_LAYOUT_DEFAULTS.stakes],
    ['10,50', LADDER_LAYOUT_DEFAULTS.stakes],
  ])('reads stakes %j as %j', (stakes, repaired) => {
    expect(normalizeLadderLayout({ stakes }).stakes).toEqual(repaired);
  });

  it.each([
    [7200, 3600],
    [0.4, 0],
    [0.6, 1],
    ['30', 30],
    [-10, 0],
    ['soon', 0],
    [Infinity, 0],
  ])('reads avisoPlantadaSeg %j as %j', (stored, seconds) => {
    expect(normalizeLadderLayout({ avisoPlantadaSeg: stored }).avisoPlantadaSeg).toBe(seconds);
  });

  it('takes a flag that defaults off only when stored true, and one that defaults on unless stored false', () => {
    const truthy = {
      invertOdds: 'true',
      swapDepth: 1,
      showFees: 0,
      sound: null,
      groupTicks: false,
      statusBar: 'false',
    };
    expect(normalizeLadderLayout(truthy)).toMatchObject({
      invertOdds: false,
      swapDepth: false,
      showFees: true,
      sound: true,
      groupTicks: false,
      statusBar: true,
    });
    expect(normalizeLadderLayout({ menuSoFavoritos: true, tituloPesoDinheiro: true })).toMatchObject({
      menuSoFavoritos: true,
      tituloPesoDinheiro: true,
    });
  });

  it.each([
    ['vendas', 'vendas'],
    ['todas', 'todas'],
    ['TODAS', 'nada'],
    [1, 'nada'],
  ])('reads cancelarAntesDeSair %j as %j', (stored, value) => {
    expect(normalizeLadderLayout({ cancelarAntesDeSair: stored }).cancelarAntesDeSair).toBe(value);
  });

  it('drops unknown fields', () => {
    expect(normalizeLadderLayout({ layMode: 'liability', extra: 1 })).toEqual(LADDER_LAYOUT_DEFAULTS);
  });
});

describe('migrateValueMode', () => {
  it.each([
    [{ valueMode: 'liability' }, '1', 'liability'],
    [{ valueMode: 'stake' }, null, 'stake'],
    [null, '1', 'stake'],
    [{ layMode: 'liability' }, '1', 'liability'],
    [{ valueMode: 'dinheiro', layMode: 'stake' }, '1', 'stake'],
    [{ layMode: 'liability' }, '0', 'cotas'],
    [{}, null, 'cotas'],
  ])('%j with the legacy key %j gives %s', (stored, legacy, mode) => {
    if (legacy !== null) localStorage.setItem(LEGACY_STAKE_MODE_KEY, legacy);
    expect(migrateValueMode(stored)).toBe(mode);
  });

  it('only reads the legacy key, and the first save drops `layMode`', () => {
    localStorage.setItem(LEGACY_STAKE_MODE_KEY, '1');
    localStorage.setItem(LADDER_LAYOUT_KEY, JSON.stringify({ layMode: 'liability', stakes: [5] }));
    const { result } = renderHook(() => useLadderLayout());
    expect(result.current.layout).toMatchObject({ valueMode: 'liability', stakes: [5] });
    act(() => result.current.update({ sound: false }));
    const saved = JSON.parse(localStorage.getItem(LADDER_LAYOUT_KEY)!);
    expect(saved).toMatchObject({ valueMode: 'liability', sound: false, stakes: [5] });
    expect(saved).not.toHaveProperty('layMode');
    expect(localStorage.getItem(LEGACY_STAKE_MODE_KEY)).toBe('1');
  });
});

describe('the layout store', () => {
  it('readLadderLayout reads what is stored, repaired', () => {
    localStorage.setItem(LADDER_LAYOUT_KEY, JSON.stringify({ stakes: ['25', 3.7] }));
    expect(readLadderLayout().stakes).toEqual([25, 3]);
  });

  it('a window that finds unreadable JSON starts from the defaults', async () => {
    localStorage.setItem(LADDER_LAYOUT_KEY, '{not json');
    vi.resetModules();
    const fresh = await import('./ladderLayout');
    expect(fresh.readLadderLayout()).toEqual(LADDER_LAYOUT_DEFAULTS);
  });

  it('update merges and repairs; reset stores the defaults', () => {
    const { result } = renderHook(() => useLadderLayout());
    act(() => result.current.update({ stakes: [3, 3, 9.9], invertOdds: true }));
    expect(result.current.layout).toMatchObject({ stakes: [3, 9], invertOdds: true });
    act(() => result.current.reset());
    expect(result.current.layout).toEqual(LADDER_LAYOUT_DEFAULTS);
    expect(JSON.parse(localStorage.getItem(LADDER_LAYOUT_KEY)!)).toEqual(LADDER_LAYOUT_DEFAULTS);
  });

  it('follows a change written by another window', () => {
    const { result } = renderHook(() => useLadderLayout());
    act(() => {
      localStorage.setItem(LADDER_LAYOUT_KEY, JSON.stringify({ stakes: [7, 70] }));
      window.dispatchEvent(new StorageEvent('storage', { key: LADDER_LAYOUT_KEY }));
    });
    expect(result.current.layout.stakes).toEqual([7, 70]);
  });
});

it.each([
  ['liability', 'liability'],
  ['stake', 'stake'],
  ['cotas', 'stake'],
] as const)('layModeOf(%s) = %s', (mode, lay) => {
  expect(layModeOf(mode)).toBe(lay);
});
