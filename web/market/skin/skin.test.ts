import { beforeEach, describe, expect, it } from 'vitest';
import { LADDER_SKIN_DEFAULTS, ladderPalette, readLadderSkin, saveLadderSkin } from '@app/theme';
import {
  MARKETS_SKIN_KEY,
  applyDarkSkins,
  isDarkMarketsSkin,
  marketsPalette,
  marketsSkinCssVars,
  normalizeMarketsSkin,
  readMarketsSkin,
  saveMarketsSkin,
} from './index';

beforeEach(() => localStorage.clear());

describe('markets skin normalisation', () => {
  it.each([
    [{ colors: { azul: '#ABC', papel: '#A0B0C0' } }, { azul: '#abc', papel: '#a0b0c0' }],
    [{ colors: { azul: 'abc', borda: '#abcd', texto: 'red', hora: 7 } }, {}],
    [{ colors: { title: '#fff', liga: '#fff' } }, { liga: '#fff' }],
    [{ colors: ['#fff'] }, {}],
    ['nothing', {}],
    [null, {}],
  ])('%o', (stored, colors) => {
    expect(normalizeMarketsSkin(stored)).toEqual({ colors });
  });

  it('reads back a stored upper-case colour lower-cased', () => {
    localStorage.setItem(MARKETS_SKIN_KEY, JSON.stringify({ colors: { odd: '#ABC' } }));
    expect(readMarketsSkin().colors).toEqual({ odd: '#abc' });
  });
});

describe('markets skin properties', () => {
  const title = (azul: string) => ({
    '--gt-title-a': `color-mix(in srgb, ${azul} 78%, white)`,
    '--gt-title-b': azul,
    '--gt-title-c': `color-mix(in srgb, ${azul} 72%, black)`,
    '--gt-border': `color-mix(in srgb, ${azul} 72%, black)`,
  });

  it('colours the title bar and border from the base blue when nothing is overridden', () => {
    expect(marketsSkinCssVars({ colors: {} })).toEqual(title('#2f6fb5'));
  });

  it('writes every override, and the title bar from the overridden blue', () => {
    expect(marketsSkinCssVars({ colors: { azul: '#123456', liga: '#eee' } })).toEqual({
      '--mk-azul': '#123456',
      '--mk-liga': '#eee',
      ...title('#123456'),
    });
  });

  it.each([
    ['#243040', true],
    ['#234', true],
    ['#eaf3fc', false],
    [undefined, false],
  ])('odd %s sets the light odd ink: %s', (odd, dark) => {
    const vars = marketsSkinCssVars({ colors: odd ? { odd } : {} });
    if (dark) expect(vars['--mk-odd-ink']).toBe('color-mix(in srgb, #2f6fb5 32%, white)');
    else expect(vars).not.toHaveProperty('--mk-odd-ink');
  });
});

describe('light and dark switch', () => {
  it('shows dark for exactly the dark palette, and light again after one colour changes', () => {
    const dark = { colors: { ...marketsPalette('escuro').colors } };
    expect(isDarkMarketsSkin(dark)).toBe(true);
    expect(isDarkMarketsSkin({ colors: { ...dark.colors, odd: '#000000' } })).toBe(false);
    expect(isDarkMarketsSkin({ colors: { ...dark.colors, extra: '#000' } as never })).toBe(false);
    const { hover: _hover, ...fewer } = dark.colors;
    expect(isDarkMarketsSkin({ colors: fewer })).toBe(false);
    expect(isDarkMarketsSkin({ colors: {} })).toBe(false);
  });

  it("replaces both skins' colours and keeps their other settings", () => {
    saveLadderSkin({ ...LADDER_SKIN_DEFAULTS, fontSize: 14, colors: { ink: '#111' } });
    saveMarketsSkin({ colors: { liga: '#fff' } });
    applyDarkSkins(true);
    expect(readLadderSkin()).toEqual({ ...LADDER_SKIN_DEFAULTS, fontSize: 14, colors: ladderPalette('escuro').colors });
    expect(isDarkMarketsSkin(readMarketsSkin())).toBe(true);
    applyDarkSkins(false);
    expect(readLadderSkin()).toEqual({ ...LADDER_SKIN_DEFAULTS, fontSize: 14, colors: {} });
    expect(readMarketsSkin()).toEqual({ colors: {} });
  });
});
