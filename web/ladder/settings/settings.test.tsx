import { act, fireEvent, render } from '@testing-library/react';
import { useState } from 'react';
import { setLang } from '@app/texts/lang';
import { currentTexts } from '@app/texts';
import { LADDER_SKIN_KEY, ladderPalettes, readLadderSkin } from '@app/theme';
import {
  isCapturingKeys,
  LADDER_LAYOUT_DEFAULTS,
  LADDER_LAYOUT_KEY,
  LADDER_SHORTCUTS_KEY,
  readLadderLayout,
  readLadderShortcuts,
  useLadderHotkeys,
  visibleColumns,
  columnTemplate,
} from '../layout';

vi.mock('@app/sounds', async (original) => ({ ...(await original<typeof import('@app/sounds')>()), playAlertSound: vi.fn() }));
const { playAlertSound } = await import('@app/sounds');
const { LadderSettingsPanel, LadderSettingsDialog, LadderPreview, PREVIEW_ROWS, committedStakes } = await import('./index');

const c = () => currentTexts().ladderConfig;

function panel(stored: { layout?: object; shortcuts?: object; skin?: object } = {}, tab?: string) {
  if (stored.layout) localStorage.setItem(LADDER_LAYOUT_KEY, JSON.stringify(stored.layout));
  if (stored.shortcuts) localStorage.setItem(LADDER_SHORTCUTS_KEY, JSON.stringify(stored.shortcuts));
  if (stored.skin) localStorage.setItem(LADDER_SKIN_KEY, JSON.stringify(stored.skin));
  const view = render(<LadderSettingsPanel />);
  const q = <T extends Element = HTMLElement>(sel: string) => view.container.querySelector<T>(sel);
  const all = <T extends Element = HTMLElement>(sel: string) => [...view.container.querySelectorAll<T>(sel)];
  if (tab) fireEvent.click(q(`[data-tab="${tab}"]`)!);
  return { ...view, q, all };
}

afterEach(() => {
  localStorage.clear();
  vi.clearAllMocks();
  setLang('pt');
});

describe('the panel', () => {
  it('opens on the grid tab with the four tabs in order', () => {
    const { all, q } = panel();
    expect(all('[role="tab"]').map((t) => t.textContent)).toEqual(['Grade', 'Aparência', 'Valores', 'Atalhos']);
    expect(q('[data-tab-body="grid"]')).not.toBeNull();
  });
});

describe('the grid tab', () => {
  it('"Padrão" puts the whole layout back, stakes and value mode included', () => {
    const { q } = panel({ layout: { stakes: [7, 3], valueMode: 'liability', hidden: ['vol'], invertOdds: true } });
    fireEvent.click(q('[data-btn="padrao"]')!);
    const layout = readLadderLayout();
    expect(layout.stakes).toEqual([10, 50, 100, 200, 500, 1000]);
    expect(layout.valueMode).toBe('cotas');
    expect(layout).toEqual(LADDER_LAYOUT_DEFAULTS);
  });

  it('moves and hides columns from their chips, and by drag and drop', () => {
    const { q, all } = panel();
    const chips = () => all('[data-chip]').map((el) => el.dataset.chip);
    expect(q<HTMLButtonElement>('[data-chip="trend"] [data-move="left"]')!.disabled).toBe(true);
    expect(q<HTMLButtonElement>('[data-chip="bar"] [data-move="right"]')!.disabled).toBe(true);
    expect(q('[data-chip="odd"] [data-eye]')).toBeNull();
    fireEvent.click(q('[data-chip="pnl"] [data-move="left"]')!);
    expect(readLadderLayout().order.slice(0, 2)).toEqual(['pnl', 'trend']);
    fireEvent.click(q('[data-chip="vol"] [data-eye]')!);
    expect(readLadderLayout().hidden).toEqual(['vol']);
    expect(q('[data-chip="vol"]')!.dataset.hidden).toBe('1');
    const data = { effectAllowed: '', setData: () => {} };
    fireEvent.dragStart(q('[data-chip="bar"]')!, { dataTransfer: data });
    fireEvent.dragOver(q('[data-chip="pnl"]')!, { dataTransfer: data });
    fireEvent.drop(q('[data-chip="pnl"]')!, { dataTransfer: data });
    expect(chips()).toEqual(['bar', 'pnl', 'trend', 'mybets', 'lay', 'odd', 'back', 'vol']);
  });

  it('a stored alert time outside the choices shows as its own option and stays until another choice', () => {
    const { all } = panel({ layout: { avisoPlantadaSeg: 45 } });
    const select = all<HTMLSelectElement>('select')[4];
    expect([...select.options].map((o) => o.textContent)).toEqual(['Desligado', '15s', '30s', '45s', '60s', '120s']);
    expect(select.value).toBe('45');
    expect(readLadderLayout().avisoPlantadaSeg).toBe(45);
    fireEvent.change(select, { target: { value: '0' } });
    expect(playAlertSound).not.toHaveBeenCalled();
    fireEvent.change(select, { target: { value: '30' } });
    expect(readLadderLayout().avisoPlantadaSeg).toBe(30);
    expect(playAlertSound).toHaveBeenCalledOnce();
  });

  it('an alert time with the sound off plays nothing', () => {
    const { all } = panel({ layout: { sound: false } });
    fireEvent.change(all<HTMLSelectElement>('select')[4], { target: { value: '15' } });
    expect(readLadderLayout().avisoPlantadaSeg).toBe(15);
    expect(playAlertSound).not.toHaveBeenCalled();
  });

  it.each([
    [0, 'invertOdds', 'menor', true],
    [1, 'swapDepth', 'casa', true],
    [2, 'groupTicks', 'tick', false],
    [3, 'menuSoFavoritos', 'favoritos', true],
    [5, 'cancelarAntesDeSair', 'todas', 'todas'],
  ] as const)('select %i writes %s at once', (index, field, choice, value) => {
    const { all } = panel();
    fireEvent.change(all<HTMLSelectElement>('select')[index], { target: { value: choice } });
    expect(readLadderLayout()[field]).toBe(value);
  });

  it('each toggle flips its field', () => {
    const { all } = panel();
    const fields = [
      'showFees',
      'juntarAutomatico',
      'statusBar',
      'tituloUltimaOdd',
      'tituloVolumeTotal',
      'tituloPesoDinheiro',
    ] as const;
    all('[role="switch"]').forEach((toggle) => fireEvent.click(toggle));
    for (const f of fields) expect(readLadderLayout()[f]).toBe(!LADDER_LAYOUT_DEFAULTS[f]);
  });
});

describe('the previews', () => {
  const cols = visibleColumns(LADDER_LAYOUT_DEFAULTS);
  const preview = (
    swap: boolean,
    titulos = { ultimaOdd: false, volumeTotal: false, pesoDinheiro: true },
    rows = PREVIEW_ROWS,
  ) => {
    const view = render(
      <LadderPreview cols={cols} grid={columnTemplate(cols)} rowHeight={18} rows={rows} swap={swap} titulos={titulos} />,
    );
    const column = (id: string) =>
      [...view.container.querySelectorAll<HTMLElement>(`.gt-row [data-col="${id}"]`)].map((el) => el.textContent);
    const head = (id: string) => view.container.querySelector<HTMLElement>(`.gt-colhdr [data-col="${id}"]`)!;
    return { ...view, column, head };
  };

  it('unswapped: the sample depth and a 49 % / 51 % money split', () => {
    const { column, head, container } = preview(false);
    expect(column('back')).toEqual(['', '3', '22', '64', '88', '', '', '', '']);
    expect(column('lay')).toEqual(['', '', '', '', '', '', '92', '67', '23']);
    expect(head('back').textContent).toBe('49%');
    expect(head('lay').textContent).toBe('51%');
    expect(head('lay').querySelector<HTMLElement>('.gt-hdr-num')!.dataset.tom).toBe('lay');
    const back = [...container.querySelectorAll<HTMLElement>('.gt-row [data-col="back"]')];
    expect(back.map((el) => el.querySelector<HTMLElement>('.gt-depth')!.style.width)).toEqual(
      [0, 3, 22, 64, 88, 0, 0, 0, 0].map((q) => `${(q / 88) * 100}%`),
    );
    expect(back[0].dataset.empty).toBe('1');
  });

  it('swapped: BACK 92, 67, 23 below, LAY 3, 22, 64, 88 above, 51 % / 49 %', () => {
    const { column, head } = preview(true);
    expect(column('back')).toEqual(['', '', '', '', '', '', '92', '67', '23']);
    expect(column('lay')).toEqual(['', '3', '22', '64', '88', '', '', '', '']);
    expect(head('back').textContent).toBe('51%');
    expect(head('lay').textContent).toBe('49%');
    expect(head('back').querySelector<HTMLElement>('.gt-hdr-num')!.dataset.tom).toBe('back');
  });

  it('the odd, volume and bar cells, and the ODD and VOL live titles', () => {
    const { column, head, container } = preview(false, { ultimaOdd: true, volumeTotal: true, pesoDinheiro: false });
    expect(head('odd').textContent).toBe('1.85');
    expect(head('vol').textContent).toBe('600');
    expect(head('back').textContent).toBe('BACK');
    expect(column('odd')).toEqual(['2.08', '2.00', '1.96', '50', '1.89', '1.85', '1.82', '25', '1.72']);
    const attr = (id: string, name: string) =>
      [...container.querySelectorAll<HTMLElement>(`.gt-row [data-col="${id}"]`)].map((el) => el.dataset[name] ?? null);
    expect(attr('odd', 'state')).toEqual(['none', 'none', 'none', 'mine-back', 'none', 'ltp', 'none', 'mine-lay', 'none']);
    expect(attr('vol', 'dir')).toEqual([null, 'up', 'up', 'up', 'up', 'dn', 'dn', 'dn', null]);
    expect(attr('bar', 'zone')).toEqual(['up', 'up', 'up', 'up', 'up', 'at', 'dn', 'dn', 'dn']);
    expect(attr('pnl', 'sign')).toEqual(['dn', 'dn', 'dn', 'flat', 'up', 'up', 'up', 'up', 'up']);
    const ticks = [...container.querySelectorAll<HTMLElement>('.gt-row[data-odd="1.85"] .gt-trend-tick')];
    expect(ticks.map((el) => [el.style.left, el.dataset.dir])).toEqual([
      ['14%', 'up'],
      ['32%', 'dn'],
      ['50%', 'up'],
      ['68%', 'up'],
    ]);
  });

  it('the grid tab reverses the rows with invertOdds', () => {
    const { all } = panel({ layout: { invertOdds: true } });
    expect(all('[data-grid-preview] .gt-row').map((r) => r.dataset.odd)).toEqual([...PREVIEW_ROWS].reverse().map((r) => r.odd));
  });
});

describe('the skin tab', () => {
  it('marks a palette only on exact colour equality, and a click writes a copy of it', () => {
    const contraste = ladderPalettes.find((p) => p.id === 'contraste')!;
    const { q } = panel({ skin: { colors: { ...contraste.colors, paper: '#ffffff' } } }, 'skin');
    expect(q('[data-palette="contraste"]')!.dataset.on).toBeUndefined();
    expect(q('[data-palette="classica"]')!.dataset.on).toBeUndefined();
    fireEvent.click(q('[data-palette="contraste"]')!);
    expect(readLadderSkin().colors).toEqual(contraste.colors);
    expect(q('[data-palette="contraste"]')!.dataset.on).toBe('1');
  });

  it('sliders, a colour and its reset write the skin', () => {
    const { q, all } = panel({}, 'skin');
    const [font, boost] = all<HTMLInputElement>('input[type="range"]');
    fireEvent.change(boost, { target: { value: '-2' } });
    expect(all('[data-shown]')[1].textContent).toBe('-2px');
    fireEvent.change(font, { target: { value: '14' } });
    expect(readLadderSkin()).toMatchObject({ fontSize: 14, oddBoost: -2 });
    const reset = q<HTMLButtonElement>('[data-slot="ltp"] [data-reset-slot]')!;
    expect(reset.disabled).toBe(true);
    fireEvent.input(q('[data-slot="ltp"] input[type="color"]')!, { target: { value: '#123456' } });
    expect(readLadderSkin().colors).toEqual({ ltp: '#123456' });
    fireEvent.click(reset);
    expect(readLadderSkin().colors).toEqual({});
  });
});

describe('the values tab', () => {
  const stakesOf = (all: ReturnType<typeof panel>['all']) => all('[data-stake]').map((el) => Number(el.dataset.stake));
  const edit = (q: ReturnType<typeof panel>['q'], text: string, key: 'Enter' | 'Escape' = 'Enter') => {
    const input = q<HTMLInputElement>('[data-stake-editor]')!;
    fireEvent.change(input, { target: { value: text } });
    fireEvent.keyDown(input, { key });
  };

  it('editing the third stake to the first one removes its chip', () => {
    const { q, all } = panel({}, 'values');
    fireEvent.click(all('[data-stake] [data-edit]')[2]);
    expect(document.activeElement).toBe(q('[data-stake-editor]'));
    edit(q, '10');
    expect(readLadderLayout().stakes).toEqual([10, 50, 200, 500, 1000]);
    expect(stakesOf(all)).toEqual([10, 50, 200, 500, 1000]);
  });

  it.each(['0', '0.5', '', '50'])('adding %j changes nothing', (text) => {
    const { q, all } = panel({}, 'values');
    fireEvent.click(q('[data-add]')!);
    edit(q, text);
    expect(q('[data-stake-editor]')).toBeNull();
    expect(readLadderLayout().stakes).toEqual(LADDER_LAYOUT_DEFAULTS.stakes);
    expect(stakesOf(all)).toEqual(LADDER_LAYOUT_DEFAULTS.stakes);
  });

  it('adding rounds down and appends; at 8 values add is disabled', () => {
    const { q } = panel({}, 'values');
    fireEvent.click(q('[data-add]')!);
    edit(q, '25.9');
    fireEvent.click(q('[data-add]')!);
    fireEvent.blur(q('[data-stake-editor]')!, { target: { value: '' } });
    expect(readLadderLayout().stakes).toEqual([10, 50, 100, 200, 500, 1000, 25]);
    fireEvent.click(q('[data-add]')!);
    edit(q, '7');
    const add = q<HTMLButtonElement>('[data-add]')!;
    expect(add.disabled).toBe(true);
    expect(add.title).toBe(c().valores.maximo(8));
  });

  it('Escape cancels, and the blur of the closing editor commits nothing', () => {
    const { q } = panel({}, 'values');
    fireEvent.click(q('[data-stake="50"] [data-edit]')!);
    edit(q, '75', 'Escape');
    expect(q('[data-stake-editor]')).toBeNull();
    expect(readLadderLayout().stakes).toEqual(LADDER_LAYOUT_DEFAULTS.stakes);
  });

  it('the last value cannot be removed; the arrows move a value', () => {
    const { q } = panel({ layout: { stakes: [5, 9] } }, 'values');
    fireEvent.click(q('[data-stake="9"] [data-move="left"]')!);
    expect(readLadderLayout().stakes).toEqual([9, 5]);
    fireEvent.click(q('[data-stake="9"] [data-remove]')!);
    const last = q<HTMLButtonElement>('[data-stake="5"] [data-remove]')!;
    expect(last.disabled).toBe(true);
    expect(last.title).toBe(c().valores.deixePeloMenosUm);
  });

  it.each(['pt', 'en'] as const)('the first chip says it is the default in Portuguese, with the language %s', (lang) => {
    setLang(lang);
    const { q } = panel({}, 'values');
    expect(q('[data-stake="10"]')!.title).toBe(
      'Este é o valor padrão: toda ladder abre em 10. Pra trocar, mova outro para a primeira posição.',
    );
    expect(q('[data-stake="50"]')!.title).toBe('');
  });

  it('the mode select writes valorPorJanela', () => {
    const { q } = panel({}, 'values');
    fireEvent.change(q('select')!, { target: { value: 'janela' } });
    expect(readLadderLayout().valorPorJanela).toBe(true);
  });

  it.each([
    [[10, 50, 100], 2, '10', [10, 50]],
    [[10, 50, 100], 0, '100', [100, 50]],
    [[10, 50], 'new', '75.99', [10, 50, 75]],
    [[10, 50], 'new', 'abc', null],
    [[10, 50], 1, '-3', null],
    [[1, 2, 3, 4, 5, 6, 7, 8], 'new', '9', null],
  ] as const)('committedStakes(%j, %s, %j) = %j', (stakes, editing, text, expected) => {
    expect(committedStakes(stakes, editing, text)).toEqual(expected);
  });
});

describe('the keys tab', () => {
  /** The ladder's own key handlers beside the panel: one shortcut and the diagnostics combo. */
  function withLadderKeys() {
    const handlers = { cancelBack: vi.fn(), cancelAll: vi.fn() };
    const diagnostics = vi.fn();
    const onKey = (e: KeyboardEvent) => e.ctrlKey && e.shiftKey && e.key === 'D' && !isCapturingKeys() && diagnostics();
    window.addEventListener('keydown', onKey);
    function Ladder() {
      useLadderHotkeys(handlers);
      return null;
    }
    const view = render(
      <>
        <Ladder />
        <LadderSettingsPanel />
      </>,
    );
    const q = <T extends Element = HTMLElement>(sel: string) => view.container.querySelector<T>(sel);
    fireEvent.click(q('[data-tab="keys"]')!);
    const keyButton = (action: string) => q<HTMLButtonElement>(`[data-action="${action}"] [data-key-button]`)!;
    return { ...view, q, keyButton, handlers, diagnostics, done: () => window.removeEventListener('keydown', onKey) };
  }

  it('Shift alone waits, Shift+B is stored, and the ladder hears nothing while capturing', () => {
    const { keyButton, handlers, done } = withLadderKeys();
    fireEvent.click(keyButton('cancelLay'));
    expect(keyButton('cancelLay').textContent).toBe(c().teclas.aperte);
    expect(keyButton('cancelLay').title).toBe(c().teclas.aperteAjuda);
    fireEvent.keyDown(document.body, { key: 'Shift', shiftKey: true });
    expect(isCapturingKeys()).toBe(true);
    expect(readLadderShortcuts().keys.cancelLay).toBe('L');
    fireEvent.keyDown(document.body, { key: 'B', shiftKey: true });
    expect(readLadderShortcuts().keys.cancelLay).toBe('Shift+B');
    expect(keyButton('cancelLay').textContent).toBe('Shift + B');
    expect(isCapturingKeys()).toBe(false);
    // Capture is over: the ladder's own "B" works again.
    fireEvent.keyDown(document.body, { key: 'b' });
    expect(handlers.cancelBack).toHaveBeenCalledOnce();
    done();
  });

  it('Escape keeps the combo; Ctrl+Shift+D and a ladder key are captured, not acted on', () => {
    const { keyButton, handlers, diagnostics, done } = withLadderKeys();
    fireEvent.click(keyButton('center'));
    const escape = fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(escape).toBe(false);
    expect(readLadderShortcuts().keys.center).toBe('C');
    expect(isCapturingKeys()).toBe(false);
    fireEvent.click(keyButton('center'));
    fireEvent.keyDown(document.body, { key: 'D', ctrlKey: true, shiftKey: true });
    expect(readLadderShortcuts().keys.center).toBe('Ctrl+Shift+D');
    expect(diagnostics).not.toHaveBeenCalled();
    fireEvent.click(keyButton('invertOdds'));
    fireEvent.keyDown(document.body, { key: 'b' });
    expect(readLadderShortcuts().keys.invertOdds).toBe('B');
    expect(handlers.cancelBack).not.toHaveBeenCalled();
    done();
  });

  it('a second click stops capture; leaving the tab ends it', () => {
    const { keyButton, q, done } = withLadderKeys();
    fireEvent.click(keyButton('center'));
    fireEvent.click(keyButton('center'));
    expect(isCapturingKeys()).toBe(false);
    fireEvent.click(keyButton('center'));
    fireEvent.click(q('[data-tab="grid"]')!);
    expect(isCapturingKeys()).toBe(false);
    fireEvent.keyDown(document.body, { key: 'x' });
    expect(readLadderShortcuts().keys.center).toBe('C');
    done();
  });

  it('cancelBack on Delete turns both red with the warning; a clear removes it', () => {
    const { keyButton, q, done } = withLadderKeys();
    expect(q('[data-conflict-warning]')).toBeNull();
    fireEvent.click(keyButton('cancelBack'));
    fireEvent.keyDown(document.body, { key: 'Delete' });
    expect(keyButton('cancelAll').dataset.conflict).toBe('1');
    expect(keyButton('cancelBack').dataset.conflict).toBe('1');
    expect(keyButton('cancelLay').dataset.conflict).toBeUndefined();
    expect(q('[data-conflict-warning]')!.textContent).toBe(c().teclas.conflito);
    fireEvent.click(q('[data-action="cancelAll"] [data-clear]')!);
    expect(readLadderShortcuts().keys.cancelAll).toBe('');
    expect(keyButton('cancelAll').textContent).toBe('—');
    expect(q<HTMLButtonElement>('[data-action="cancelAll"] [data-clear]')!.disabled).toBe(true);
    expect(q('[data-conflict-warning]')).toBeNull();
    done();
  });

  it('the switches write enabled and the digit option; "Padrão" restores the keys', () => {
    const { q, done } = withLadderKeys();
    fireEvent.click(q('[data-enabled]')!);
    fireEvent.click(q('[data-digits]')!);
    expect(readLadderShortcuts()).toMatchObject({ enabled: false, digitsSelectStake: false });
    expect(q('[data-keys-list]')!.className).toContain('pointer-events-none');
    fireEvent.click(q('[data-btn="padrao"]')!);
    expect(readLadderShortcuts()).toMatchObject({ enabled: true, digitsSelectStake: true });
    done();
  });
});

describe('the dialog', () => {
  function Host() {
    const [open, setOpen] = useState(true);
    return (
      <>
        <span data-closed={open ? undefined : '1'} />
        <LadderSettingsDialog open={open} onClose={() => setOpen(false)} />
      </>
    );
  }
  const host = () => {
    const view = render(<Host />);
    const q = <T extends Element = HTMLElement>(sel: string) => view.container.querySelector<T>(sel);
    return { ...view, q };
  };

  it('shows nothing while closed', () => {
    const { container } = render(<LadderSettingsDialog open={false} onClose={() => {}} />);
    expect(container.innerHTML).toBe('');
  });

  it('Escape and presses inside the card keep it; one on the overlay closes it', () => {
    const { q } = host();
    expect(q('[role="dialog"] h2')!.textContent).toBe(c().tituloModal);
    expect(q('[data-ladder-settings]')!.dataset.ladderSettings).toBe('compact');
    fireEvent.keyDown(document.body, { key: 'Escape' });
    fireEvent.mouseDown(q('[data-settings-card]')!);
    fireEvent.mouseDown(q('[data-tab="skin"]')!);
    expect(q('[data-settings-overlay]')).not.toBeNull();
    fireEvent.mouseDown(q('[data-settings-overlay]')!);
    expect(q('[data-settings-overlay]')).toBeNull();
    expect(q('[data-closed]')).not.toBeNull();
  });

  it('the close button closes it', () => {
    const { q } = host();
    expect(q('[data-btn="close-settings"]')!.title).toBe(c().fechar);
    act(() => q<HTMLButtonElement>('[data-btn="close-settings"]')!.click());
    expect(q('[data-settings-overlay]')).toBeNull();
  });
});
