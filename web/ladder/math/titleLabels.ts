/**
 * Short labels of a ladder title, which reads "Event — Market · Selection".
 */

/** Lower case without accents; NFKD also turns "º" into "o". */
function plain(text: string): string {
  return text.normalize('NFKD').replace(/\p{M}/gu, '').toLowerCase();
}

export function parseLadderTitle(title: string): { event: string; market: string; selection: string } {
  const dot = title.lastIndexOf(' · ');
  const selection = (dot < 0 ? title : title.slice(dot + 3)).trim();
  const rest = dot < 0 ? '' : title.slice(0, dot);
  const dash = rest.lastIndexOf(' — ');
  if (dash < 0) return { event: rest.trim(), market: rest.trim(), selection };
  return { event: rest.slice(0, dash).trim(), market: rest.slice(dash + 3).trim(), selection };
}

const word = (body: string) => new RegExp(`(?<![a-z0-9])(?:${body})(?![a-z0-9])`);

/** Ordered: the first rule that matches gives the code. */
const PERIOD_RULES: [RegExp, (m: RegExpMatchArray) => string][] = [
  [word('(?:1|1st|first|primeiro|1o)\\s*(?:half|tempo)'), () => '1H'],
  [word('(?:2|2nd|second|segundo|2o)\\s*(?:half|tempo)'), () => '2H'],
  [word('h([12])'), (m) => `${m[1]}H`],
  [word('([1-4])(?:st|nd|rd|th|o)?\\s*(?:quarter|quarto)'), (m) => `${m[1]}Q`],
  [word('q([1-4])'), (m) => `${m[1]}Q`],
  [word('([1-5])(?:st|nd|rd|th|o)?\\s*set'), (m) => `${m[1]}S`],
  [word('set\\s*([1-5])'), (m) => `${m[1]}S`],
  [word('([1-3])(?:st|nd|rd|o)?\\s*(?:period|periodo)'), (m) => `${m[1]}P`],
  [word('overtime|extra\\s*time|prorrogacao|ot'), () => 'OT'],
];

/** Words that name some period without saying which: such a market gets no code. */
const UNNAMED_PERIOD = word('half|tempo|quarter|quarto|period|periodo|inning|entrada|set|sets');

/** The period a market is about ("1H", "2Q", "OT", …), "FT" for the whole match, or null. */
export function periodCode(marketName: string): string | null {
  const text = plain(marketName);
  for (const [rule, code] of PERIOD_RULES) {
    const m = text.match(rule);
    if (m) return code(m);
  }
  return UNNAMED_PERIOD.test(text) ? null : 'FT';
}

export const GENERIC_SELECTION_WORDS = ['over', 'under', 'acima', 'abaixo', 'mais', 'menos', 'sim', 'nao', 'yes', 'no'] as const;

const SIGNED_NUMBER = '[+-]?\\d+(?:\\.\\d+)?';
const GENERIC = new RegExp(`^(?:${GENERIC_SELECTION_WORDS.join('|')})(?:\\s+${SIGNED_NUMBER})?$`);

/** A selection that says nothing without its market: Over, Não, Under 2.5, … */
export function isGenericSelection(text: string): boolean {
  return GENERIC.test(plain(text).trim());
}

function isExactlyGenericWord(text: string): boolean {
  return (GENERIC_SELECTION_WORDS as readonly string[]).includes(plain(text).trim());
}

/** The selection as the ladder names it: a bare Over gets its line, a period its code. */
export function selectionLabelFor(selection: string, marketName: string): string {
  if (!selection || !marketName) return selection;
  let label = selection;
  if (isExactlyGenericWord(selection)) {
    const numbers = marketName.match(new RegExp(SIGNED_NUMBER, 'g'));
    label = numbers ? `${selection} ${numbers[numbers.length - 1]}` : `${selection} · ${marketName}`;
  }
  const code = periodCode(marketName);
  if (code && (code !== 'FT' || isGenericSelection(selection))) label = `${code} ${label}`;
  return label;
}

/** The short label of a whole ladder title. */
export function shortSelectionLabel(title: string): string {
  const { market, selection } = parseLadderTitle(title);
  return selectionLabelFor(selection, market) || selection;
}
