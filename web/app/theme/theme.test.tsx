import { act, render } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import {
  contrastInk,
  LADDER_SKIN_DEFAULTS,
  LADDER_SKIN_KEY,
  ladderColorSlot,
  ladderColorSlots,
  ladderPalette,
  ladderSkinCssVars,
  normalizeLadderSkin,
  readLadderSkin,
  saveLadderSkin,
  ThemeProvider,
  useTheme,
  type LadderSkin,
} from './index';

const skin = (fields: Partial<LadderSkin> = {}): LadderSkin => ({ ...LADDER_SKIN_DEFAULTS, ...fields });

beforeEach(() => {
  localStorage.clear();
  document.documentElement.removeAttribute('style');
});

describe('ladder skin normalisation', () => {
  it.each([
    [{ fontSize: '12' }, { fontSize: 12 }],
    [{ fontSize: 7 }, { fontSize: 8 }],
    [{ fontSize: 19.6 }, { fontSize: 18 }],
    [{ fontSize: '' }, { fontSize: 11 }],
    [{ fontSize: 'big', oddBoost: Infinity, rowHeight: null }, {}],
    [
      { oddBoost: -5, rowHeight: 41 },
      { oddBoost: -2, rowHeight: 40 },
    ],
    [
      { oddBoost: '3.4', rowHeight: 11.5 },
      { oddBoost: 3, rowHeight: 12 },
    ],
    [{ fontFamily: 'mono' }, { fontFamily: 'mono' as const }],
    [{ fontFamily: 'comic' }, {}],
    [{ colors: { title: '#ABC', paper: '#A0B0C0' } }, { colors: { title: '#abc', paper: '#a0b0c0' } }],
    [{ colors: { ink: 'red', grid: '#abcd', face: 'abc', nope: '#fff', back: 5 } }, {}],
    [{ colors: ['#fff'] }, {}],
    ['not a record', {}],
  ])('%o', (stored, changed) => {
    expect(normalizeLadderSkin(stored)).toEqual(skin(changed));
  });

  it('stores the normalised skin under its key', () => {
    saveLadderSkin({ ...skin(), fontSize: 30, colors: { ltp: '#0F0' } });
    expect(JSON.parse(localStorage.getItem(LADDER_SKIN_KEY)!)).toEqual(skin({ fontSize: 18, colors: { ltp: '#0f0' } }));
    expect(readLadderSkin().fontSize).toBe(18);
  });
});

describe('ladder skin properties', () => {
  it('writes the sizes, with the odd and header sizes bounded below', () => {
    expect(ladderSkinCssVars(skin())).toEqual({
      '--gt-fs-grid': '11px',
      '--gt-fs-odd': '11px',
      '--gt-row-h': '18px',
      '--gt-hdr-h': '18px',
    });
    expect(ladderSkinCssVars(skin({ fontSize: 8, oddBoost: -2, rowHeight: 12 }))).toMatchObject({
      '--gt-fs-odd': '8px',
      '--gt-hdr-h': '16px',
    });
    expect(ladderSkinCssVars(skin({ fontSize: 12, oddBoost: 3 }))['--gt-fs-odd']).toBe('15px');
  });

  it('writes a font only when it is not the default one', () => {
    expect(ladderSkinCssVars(skin())).not.toHaveProperty('--gt-font');
    expect(ladderSkinCssVars(skin({ fontFamily: 'mono' }))['--gt-font']).toBe(
      'ui-monospace, SFMono-Regular, Menlo, Consolas, "Liberation Mono", monospace',
    );
  });

  it.each([
    ['ltp', { ltp: '#00ff00' }, { '--gt-ltp': '#00ff00', '--gt-ltp-edge': 'color-mix(in srgb, #00ff00 60%, black)' }],
    [
      'title #ffffff',
      { title: '#ffffff' },
      {
        '--gt-title-b': '#ffffff',
        '--gt-title-a': 'color-mix(in srgb, #ffffff 68%, white)',
        '--gt-title-c': 'color-mix(in srgb, #ffffff 74%, black)',
        '--gt-border': 'color-mix(in srgb, #ffffff 74%, black)',
      },
    ],
    [
      'own back wins over lay',
      { mybetBack: '#000', mybetLay: '#ffffff' },
      { '--gt-mybet-back': '#000', '--gt-mybet-lay': '#ffffff', '--gt-mybet-ink': '#f2f2f2' },
    ],
    ['own lay alone', { mybetLay: '#ffffff' }, { '--gt-mybet-lay': '#ffffff', '--gt-mybet-ink': '#0d0d0d' }],
    ['a plain slot', { hoverOdd: '#123456' }, { '--gt-hover-odd': '#123456' }],
  ])('colours: %s', (_, colors, expected) => {
    const {
      '--gt-fs-grid': _a,
      '--gt-fs-odd': _b,
      '--gt-row-h': _c,
      '--gt-hdr-h': _d,
      ...rest
    } = ladderSkinCssVars(skin({ colors }));
    expect(rest).toEqual(expected);
  });

  it('gives every slot its own property', () => {
    expect(new Set(ladderColorSlots.map((s) => s.cssVar)).size).toBe(18);
    expect(ladderColorSlot('backInk')).toEqual({ id: 'backInk', group: 'book', cssVar: '--gt-back-ink', base: '#000080' });
    expect(ladderPalette('escuro').colors).not.toHaveProperty('title');
  });

  it.each([
    ['#ffffff', '#0d0d0d'],
    ['#000', '#f2f2f2'],
    ['#8c8c8c', '#f2f2f2'],
    ['#8d8d8d', '#0d0d0d'],
    ['#ff0', '#0d0d0d'],
    ['#00f', '#f2f2f2'],
  ])('contrastInk(%s) is %s', (color, ink) => {
    expect(contrastInk(color)).toBe(ink);
  });
});

describe('theme provider', () => {
  const rootStyle = () => document.documentElement.style;

  it('marks the document classic and applies the stored skin, removing stale properties on every change and on unmount', () => {
    saveLadderSkin(skin({ fontFamily: 'mono', colors: { title: '#ffffff', ltp: '#0f0' } }));
    let mode = '';
    function Probe() {
      mode = useTheme().mode;
      return null;
    }
    const view = render(
      <ThemeProvider>
        <Probe />
      </ThemeProvider>,
    );
    expect(mode).toBe('classic');
    expect(document.documentElement.classList.contains('classic')).toBe(true);
    expect(rootStyle().getPropertyValue('--gt-title-b')).toBe('#ffffff');
    expect(rootStyle().getPropertyValue('--gt-font')).toContain('ui-monospace');

    act(() => saveLadderSkin(skin({ colors: ladderPalette('escuro').colors })));
    expect(rootStyle().getPropertyValue('--gt-font')).toBe('');
    expect(rootStyle().getPropertyValue('--gt-title-b')).toBe('');
    expect(rootStyle().getPropertyValue('--gt-ltp-edge')).toBe('color-mix(in srgb, #2f6b34 60%, black)');
    expect(rootStyle().getPropertyValue('--gt-paper')).toBe('#161719');

    act(() => saveLadderSkin(skin({ colors: ladderPalette('classica').colors })));
    expect([...rootStyle()].filter((p) => !['--gt-fs-grid', '--gt-fs-odd', '--gt-row-h', '--gt-hdr-h'].includes(p))).toEqual([]);

    view.unmount();
    expect(rootStyle().length).toBe(0);
  });

  it('follows a skin written by another window', () => {
    render(<ThemeProvider>{null}</ThemeProvider>);
    act(() => {
      localStorage.setItem(LADDER_SKIN_KEY, JSON.stringify({ rowHeight: 24 }));
      window.dispatchEvent(new StorageEvent('storage', { key: LADDER_SKIN_KEY }));
    });
    expect(rootStyle().getPropertyValue('--gt-row-h')).toBe('24px');
  });
});
