import { isGenericSelection, parseLadderTitle, periodCode, selectionLabelFor, shortSelectionLabel } from './titleLabels';

describe('parseLadderTitle', () => {
  it.each([
    ['Flamengo x Vasco — Total 2.5 · Over', 'Flamengo x Vasco', 'Total 2.5', 'Over'],
    ['A — B — Total · Under ', 'A — B', 'Total', 'Under'],
    ['Eleição · 2º turno · Sim', 'Eleição · 2º turno', 'Eleição · 2º turno', 'Sim'],
    ['Total 2.5 · Over', 'Total 2.5', 'Total 2.5', 'Over'],
    [' Only a selection ', '', '', 'Only a selection'],
    ['Event — Market', '', '', 'Event — Market'],
  ])('%s', (title, event, market, selection) => {
    expect(parseLadderTitle(title)).toEqual({ event, market, selection });
  });
});

describe('periodCode', () => {
  it.each([
    ['1st Half Winner', '1H'],
    ['First half total', '1H'],
    ['1º Tempo - Vencedor', '1H'],
    ['Primeiro tempo', '1H'],
    ['2nd Half Total', '2H'],
    ['2º tempo', '2H'],
    ['Segundo Tempo', '2H'],
    ['Total H2', '2H'],
    ['h1 spread', '1H'],
    ['3rd Quarter Winner', '3Q'],
    ['4º Quarto', '4Q'],
    ['Q2 Total', '2Q'],
    ['2nd Set Winner', '2S'],
    ['Set 3 Winner', '3S'],
    ['1st Period Total', '1P'],
    ['3º Período', '3P'],
    ['Total incl. Overtime', 'OT'],
    ['Extra Time Winner', 'OT'],
    ['ExtraTime', 'OT'],
    ['Prorrogação', 'OT'],
    ['Winner (OT)', 'OT'],
    ['Total 2.5', 'FT'],
    ['Match Odds', 'FT'],
    ['Half Time/Full Time', null],
    ['5th Inning Total', null],
    ['Total Sets', null],
    ['Quarter with most points', null],
    ['Set Betting', null],
  ])('%s → %s', (name, code) => {
    expect(periodCode(name)).toBe(code);
  });
});

it.each([
  ['Over', true],
  ['under', true],
  ['Não', true],
  ['NÃO', true],
  ['Acima +2.5', true],
  ['Menos -1.5', true],
  ['Over   3', true],
  ['Yes', true],
  ['Over 2.5 goals', false],
  ['Overtime', false],
  ['Flamengo', false],
  ['Nãoo', false],
])('isGenericSelection(%s) = %s', (text, generic) => {
  expect(isGenericSelection(text)).toBe(generic);
});

describe('selectionLabelFor', () => {
  it.each([
    ['Over', 'Total 2.5', 'FT Over 2.5'],
    ['Under', 'Handicap -1.5', 'FT Under -1.5'],
    ['Over', '1st Half Total 1.5', '1H Over 1.5'],
    ['Sim', 'Ambas marcam', 'FT Sim · Ambas marcam'],
    ['Não', 'Ambas marcam', 'FT Não · Ambas marcam'],
    ['Over 2.5', 'Total', 'FT Over 2.5'],
    ['Flamengo', 'Match Odds', 'Flamengo'],
    ['Flamengo', '1º Tempo - Vencedor', '1H Flamengo'],
    ['Over', 'Total Sets', 'Over · Total Sets'],
    ['', 'Total 2.5', ''],
    ['Over', '', 'Over'],
  ])('%s in %s → %s', (selection, market, label) => {
    expect(selectionLabelFor(selection, market)).toBe(label);
  });
});

it.each([
  ['Jogo — Total 2.5 · Over', 'FT Over 2.5'],
  ['Jogo — 2nd Half Winner · Flamengo', '2H Flamengo'],
  ['Just a name', 'Just a name'],
  ['', ''],
])('shortSelectionLabel(%s) = %s', (title, label) => {
  expect(shortSelectionLabel(title)).toBe(label);
});
