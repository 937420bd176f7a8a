/** From an event of the catalogue to the tradable markets that a list or a ladder menu shows. */
import { currentTexts } from '@app/texts';
import { moneyOf } from './money';
import type { CatalogueEvent, CatalogueMarket, ListField, MarketGroupId, MarketItem, Selection } from './types';

/** In display order; the labels are data, the same in both languages. */
export const MARKET_GROUPS: readonly { id: MarketGroupId; label: string }[] = [
  { id: 'match_odds', label: 'Vencedor / Match Odds' },
  { id: 'handicap', label: 'Handicap / Spreads' },
  { id: 'totals', label: 'Totais (Over/Under)' },
  { id: 'other', label: 'Outros Mercados' },
];

const GROUP_ORDER = new Map(MARKET_GROUPS.map((g, i) => [g.id, i]));

/** A list field as a list, or null when it can't be read as one. */
function readList(v: ListField | undefined, absent: unknown[] | null): unknown[] | null {
  if (v === undefined) return absent;
  if (Array.isArray(v)) return v;
  try {
    const parsed: unknown = JSON.parse(v as string);
    return Array.isArray(parsed) ? parsed : null;
  } catch {
    return null;
  }
}

const asText = (v: unknown) => (v == null ? '' : String(v));

/** The market's version: 1 (absent, empty or "v1"), 2 ("v2"), or null for any other. */
function versionOf(m: CatalogueMarket): 1 | 2 | null {
  const v = m.version;
  if (v === undefined || v === '' || v === 'v1') return 1;
  return v === 'v2' ? 2 : null;
}

/** The outcome token ids, as texts; none when the list is missing or unreadable, or the version unknown. */
export function tokenIdsOf(market: CatalogueMarket): string[] {
  const version = versionOf(market);
  if (version === null) return [];
  const ids = readList(version === 2 ? market.positionIds : market.clobTokenIds, null);
  return ids ? ids.map(asText) : [];
}

/** A numeric line as text, or empty when absent or not a number. */
function lineText(line: CatalogueMarket['line']): string {
  if (line === undefined || (typeof line === 'string' && line.trim() === '')) return '';
  const n = Number(line);
  return Number.isFinite(n) ? String(n) : '';
}

const SIDE = /-(home|away)(?=-|$)/;

/** "type|line|side", or null when the market has no type. */
export function marketTypeId(market: CatalogueMarket): string | null {
  const type = (market.sportsMarketType ?? '').trim().toLowerCase();
  if (!type) return null;
  const side = SIDE.exec((market.slug ?? '').toLowerCase())?.[1] ?? '';
  return `${type}|${lineText(market.line)}|${side}`;
}

export function marketGroupOf(type: string | null | undefined): MarketGroupId {
  const t = (type ?? '').toLowerCase();
  if (t.includes('handicap') || t.includes('spread')) return 'handicap';
  if (t.includes('total') || t.includes('over_under')) return 'totals';
  if (['moneyline', 'winner', 'match_odds', 'h2h'].some((w) => t.includes(w))) return 'match_odds';
  return 'other';
}

const SPORT_WORDS = new Set(['soccer', 'tennis', 'basketball', 'football', 'baseball', 'hockey', 'mma', 'cricket']);
const NO_TYPE = '__none__';

/** The name of a grouped negative-risk market: "soccer_halftime_result" gives "Halftime Result". */
export function bucketName(type: string): string {
  const t = type.toLowerCase();
  if (t === 'moneyline') return 'Match Odds';
  if (type === NO_TYPE) return 'Vencedor';
  const words = t
    .split('_')
    .filter((w) => w && !SPORT_WORDS.has(w))
    .map((w) => w[0].toUpperCase() + w.slice(1));
  return words.length ? words.join(' ') : 'Vencedor';
}

const SEPARATORS = /^[\s:|\-–—]*/;

/** The text without the event's title at its start, nor the separators after it. */
function withoutTitle(text: string, title: string): string {
  const s = text.trim();
  const t = title.trim();
  if (t && s.startsWith(t)) return s.slice(t.length).replace(SEPARATORS, '').trim();
  return s;
}

const TRAILING_PARENTHESIS = /\s*\([^()]*\)\s*$/;

type Kind = 'yesno' | 'overunder' | 'named';

function kindOf(outcomes: string[]): Kind {
  if (outcomes.length !== 2) return 'named';
  const [a, b] = outcomes.map((o) => o.trim().toLowerCase());
  if ((a === 'yes' && b === 'no') || (a === 'no' && b === 'yes')) return 'yesno';
  const ou = (o: string) => o.startsWith('over') || o.startsWith('under');
  return ou(a) && ou(b) ? 'overunder' : 'named';
}

/** Which outcome stands for "yes": "yes", else the first starting with "over", else the first. */
function yesSide(outcomes: string[]): number {
  const lower = outcomes.map((o) => o.trim().toLowerCase());
  const yes = lower.indexOf('yes');
  if (yes >= 0) return yes;
  const over = lower.findIndex((o) => o.startsWith('over'));
  return over >= 0 ? over : 0;
}

interface ReadMarket {
  market: CatalogueMarket;
  outcomes: string[];
  prices: string[];
  tokens: string[];
}

function readMarket(market: CatalogueMarket): ReadMarket | null {
  const outcomes = readList(market.outcomes, []);
  const prices = readList(market.outcomePrices, []);
  const version = versionOf(market);
  const tokens = version === null ? [] : readList(version === 2 ? market.positionIds : market.clobTokenIds, []);
  if (!outcomes || !prices || !tokens) return null;
  if (outcomes.length < 2 || tokens.length < 2) return null;
  return { market, outcomes: outcomes.map(asText), prices: prices.map(asText), tokens: tokens.map(asText) };
}

/** The yes side of a market as a selection, labelled by its group title; null when that side has no token. */
function yesSelection(r: ReadMarket, eventTitle: string): Selection | null {
  const i = yesSide(r.outcomes);
  const token = r.tokens[i] ?? '';
  if (!token) return null;
  const title = withoutTitle((r.market.groupItemTitle ?? '').replace(TRAILING_PARENTHESIS, ''), eventTitle);
  const label = title || 'Sim';
  const sel: Selection = { label, clobId: token, price: r.prices[i] ?? '', conditionId: r.market.conditionId };
  const opp = r.tokens[1 - i] ?? '';
  // An empty opposite token would open a ladder on nothing: leave the opposite out.
  if (opp) Object.assign(sel, { oppClobId: opp, oppLabel: `Não ${label}` });
  return sel;
}

function pairSelections(r: ReadMarket, kind: Kind): Selection[] {
  const label = (i: number) =>
    kind === 'yesno' ? (r.outcomes[i].trim().toLowerCase() === 'yes' ? 'Sim' : 'Não') : r.outcomes[i];
  return [0, 1].map((i) => ({
    label: label(i),
    clobId: r.tokens[i],
    price: r.prices[i] ?? '',
    oppClobId: r.tokens[1 - i],
    oppLabel: label(1 - i),
    conditionId: r.market.conditionId,
  }));
}

function namedSelections(r: ReadMarket): Selection[] {
  const pair = r.outcomes.length === 2;
  const out: Selection[] = [];
  r.outcomes.forEach((label, i) => {
    const token = r.tokens[i] ?? '';
    if (!token) return;
    const sel: Selection = { label, clobId: token, price: r.prices[i] ?? '', conditionId: r.market.conditionId };
    const opp = pair ? (r.tokens[1 - i] ?? '') : '';
    if (opp) Object.assign(sel, { oppClobId: opp, oppLabel: r.outcomes[1 - i] });
    out.push(sel);
  });
  return out;
}

function singleName(m: CatalogueMarket, eventTitle: string): string {
  if ((m.sportsMarketType ?? '').trim().toLowerCase() === 'moneyline') return 'Match Odds';
  return (
    withoutTitle(m.groupItemTitle ?? '', eventTitle) ||
    withoutTitle(m.question ?? '', eventTitle) ||
    currentTexts().mercados.mercadoSemNome
  );
}

/** Selections of a market that is closed, or no longer accepts orders, are marked closed. */
function closedIf(event: CatalogueEvent, market: CatalogueMarket, selections: Selection[]): Selection[] {
  const closed = event.closed === true || market.closed === true || market.acceptingOrders === false;
  return closed ? selections.map((s) => ({ ...s, closed: true })) : selections;
}

export function eventToMarkets(event: CatalogueEvent): MarketItem[] {
  const negRisk = event.negRisk === true || event.enableNegRisk === true;
  const eventTitle = event.title ?? '';
  const items: MarketItem[] = [];
  const buckets = new Map<string, ReadMarket[]>();

  for (const market of event.markets ?? []) {
    const r = readMarket(market);
    if (!r) continue;
    const kind = kindOf(r.outcomes);
    if (kind === 'yesno' && negRisk) {
      const type = (market.sportsMarketType ?? '').trim() || NO_TYPE;
      const bucket = buckets.get(type) ?? [];
      bucket.push(r);
      buckets.set(type, bucket);
      continue;
    }
    let selections: Selection[];
    if (kind === 'named') selections = namedSelections(r);
    else if (r.tokens[0] && r.tokens[1]) selections = pairSelections(r, kind);
    else selections = [yesSelection(r, eventTitle)].filter((s): s is Selection => s !== null);
    if (!selections.length) continue;
    items.push({
      key: asText(market.id),
      group: marketGroupOf(market.sportsMarketType),
      name: singleName(market, eventTitle),
      tipoId: marketTypeId(market),
      selections: closedIf(event, market, selections),
      dinheiro: moneyOf([market]),
    });
  }

  for (const [type, bucket] of buckets) {
    const selections = bucket
      .map((r) => {
        const s = yesSelection(r, eventTitle);
        return s && closedIf(event, r.market, [s])[0];
      })
      .filter((s): s is Selection => !!s);
    if (!selections.length) continue;
    const typed = type !== NO_TYPE;
    items.push({
      key: `grp_${type}`,
      group: typed ? marketGroupOf(type) : 'match_odds',
      name: bucketName(type),
      tipoId: typed ? `${type.toLowerCase()}||` : null,
      selections,
      dinheiro: moneyOf(bucket.map((r) => r.market)),
    });
  }

  // Array.prototype.sort is stable: items of one group keep their order.
  return items.sort((a, b) => GROUP_ORDER.get(a.group)! - GROUP_ORDER.get(b.group)!);
}
