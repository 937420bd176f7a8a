import type { LadderTarget } from '@app/ladderTarget';
import type { CatalogueEvent, GameGroup, OwnedItem, Selection } from './types';

const slugOf = (e: CatalogueEvent) => (e.slug ?? '').trim();

// A game key is a prefix of a slug that is itself a slug. Most prefixes are
// not, and most slugs are no other's prefix, so a sign of each slug (its
// length and six of its characters, hashed to a few bits) is put in bit sets
// first: a prefix whose sign is no slug's is never cut out of its slug nor
// looked up, and a slug whose sign no prefix, id key or repeat has is left out
// of the lookup. The sign reads a few characters, not the whole slug, so most
// prefixes are turned away after a glance.
const SIGN_BITS = 1 << 18;

function signOf(s: string, end: number): number {
  let h = Math.imul(end, 0x9e3779b1) ^ s.charCodeAt(0);
  h = Math.imul(h ^ s.charCodeAt(end - 1), 0x85ebca6b);
  h = Math.imul(h ^ s.charCodeAt(end >> 1), 0xc2b2ae35);
  h = Math.imul(h ^ s.charCodeAt(end - 2), 0x27d4eb2f);
  h = Math.imul(h ^ s.charCodeAt(end >> 2), 0x165667b1);
  h = Math.imul(h ^ s.charCodeAt((3 * end) >> 2), 0x85ebca6b);
  return (h ^ (h >>> 15)) & (SIGN_BITS - 1);
}

const hasSign = (signs: Uint32Array, sign: number) => (signs[sign >>> 5] & (1 << (sign & 31))) !== 0;
const addSign = (signs: Uint32Array, sign: number) => {
  signs[sign >>> 5] |= 1 << (sign & 31);
};

/** The place of the last dash before `end`, or -1; a hand loop, which runs faster here than `lastIndexOf`. */
function dashBefore(s: string, end: number): number {
  let i = end - 1;
  while (i >= 0 && s.charCodeAt(i) !== 0x2d) i--;
  return i;
}

const idKeyOf = (e: CatalogueEvent) => `id:${String(e.id)}`;

interface SlugIndex {
  /** The first event of each slug that another event may ask for, by its place in the list. */
  first: Map<string, number>;
  /** By an event's place: the place of the first event of its slug. */
  firstOf: Int32Array;
  /** The signs of all slugs. */
  signs: Uint32Array;
}

function indexSlugs(events: readonly CatalogueEvent[], slugs: readonly string[]): SlugIndex {
  const signs = new Uint32Array(SIGN_BITS >>> 5);
  // The signs of what may be asked for: every prefix that could be a key, every id key, and every slug seen twice.
  const asked = new Uint32Array(SIGN_BITS >>> 5);
  const slugSign = new Int32Array(slugs.length);
  for (let i = 0; i < slugs.length; i++) {
    const slug = slugs[i];
    if (!slug) {
      const key = idKeyOf(events[i]);
      addSign(asked, signOf(key, key.length));
      continue;
    }
    const sign = (slugSign[i] = signOf(slug, slug.length));
    if (hasSign(signs, sign)) addSign(asked, sign);
    addSign(signs, sign);
    const dash = slug.indexOf('-');
    for (let end = dashBefore(slug, slug.length); end > dash; end = dashBefore(slug, end)) addSign(asked, signOf(slug, end));
  }
  const first = new Map<string, number>();
  const firstOf = new Int32Array(slugs.length);
  for (let i = 0; i < slugs.length; i++) {
    firstOf[i] = i;
    const slug = slugs[i];
    if (!slug || !hasSign(asked, slugSign[i])) continue;
    const seen = first.get(slug);
    if (seen === undefined) first.set(slug, i);
    else firstOf[i] = seen;
  }
  return { first, firstOf, signs };
}

/**
 * The place of the event whose slug is the key of an event's game: a shorter
 * slug that prefixes its own and whose event's title its title starts with;
 * -1 when the game is the event's own.
 */
function gameOwnerOf(events: readonly CatalogueEvent[], i: number, slug: string, index: SlugIndex): number {
  let title: string | null = null;
  // The slug's prefixes of two parts or more, longest first, cut at its dashes.
  const first = slug.indexOf('-');
  for (let end = dashBefore(slug, slug.length); end > first; end = dashBefore(slug, end)) {
    if (!hasSign(index.signs, signOf(slug, end))) continue;
    const owner = index.first.get(slug.slice(0, end));
    if (owner === undefined) continue;
    title ??= (events[i].title ?? '').trim();
    if (title.startsWith((events[owner].title ?? '').trim())) return owner;
  }
  return -1;
}

export function groupEventsByGame(events: readonly CatalogueEvent[]): GameGroup[] {
  const slugs = events.map(slugOf);
  const index = indexSlugs(events, slugs);
  const out: GameGroup[] = [];
  // By the place of the event whose slug is a game's key: that game's place in `out`, plus one.
  const groupAt = new Int32Array(events.length);
  // Games keyed by an event's id, for events without a slug.
  const byId = new Map<string, number>();
  // The place in its game of the event whose own slug is the key, or -1 while there is none.
  const mains: number[] = [];
  for (let i = 0; i < events.length; i++) {
    const e = events[i];
    const slug = slugs[i];
    let own = false;
    let at: number | undefined;
    let key = '';
    if (slug) {
      const owner = gameOwnerOf(events, i, slug, index);
      own = owner < 0;
      at = own ? index.firstOf[i] : owner;
    } else {
      key = idKeyOf(e);
      // An odd slug may read like an id key; then both name one game.
      at = index.first.get(key);
    }
    let g: number;
    if (at !== undefined) {
      g = groupAt[at] - 1;
      if (g < 0) groupAt[at] = out.length + 1;
    } else {
      g = byId.get(key) ?? -1;
      if (g < 0) byId.set(key, out.length);
    }
    // The event whose own slug is the key leads its game.
    if (g < 0) {
      mains.push(own ? 0 : -1);
      out.push({ key: at === undefined ? key : slugs[at], main: e, events: [e] });
    } else {
      const list = out[g].events;
      if (own && mains[g] < 0) mains[g] = list.length;
      list.push(e);
    }
  }
  for (let g = 0; g < out.length; g++) {
    const list = out[g].events;
    if (mains[g] > 0) list.unshift(...list.splice(mains[g], 1));
    out[g].main = list[0];
  }
  return out;
}

export function findItemByToken(items: readonly OwnedItem[], tokenId: string): OwnedItem | null {
  if (!tokenId) return null;
  return items.find((it) => it.m.selections.some((s) => s.clobId === tokenId)) ?? null;
}

export function ladderTargetFor(mainTitle: string, item: OwnedItem, selection: Selection, eventId?: string): LadderTarget {
  const target: LadderTarget = {
    tokenId: selection.clobId,
    title: `${mainTitle} — ${item.m.name} · ${selection.label}`,
  };
  if (selection.oppClobId) target.oppTokenId = selection.oppClobId;
  if (selection.oppLabel) target.oppLabel = selection.oppLabel;
  if (selection.conditionId) target.conditionId = selection.conditionId;
  const owner = item.ownerId || eventId;
  if (owner) target.eventId = owner;
  return target;
}

/** A label without its numbers, signs and brackets: "Over 2.5" and "Over 3,5" read alike. */
function normaliseLabel(label: string): string {
  return label
    .toLowerCase()
    .replace(/[()+\-−]/g, ' ')
    .replace(/\d+(?:[.,]\d+)?/g, '')
    .replace(/\s+/g, ' ')
    .trim();
}

interface LineOf {
  family: string;
  line: number;
}

function lineOf(tipoId: string | null): LineOf | null {
  const parts = (tipoId ?? '').split('|');
  if (parts.length !== 3 || !parts[0] || parts[1] === '') return null;
  const line = Number(parts[1]);
  return Number.isFinite(line) ? { family: `${parts[0]}|${parts[2]}`, line } : null;
}

/** The item of the same type and side at the next (+1) or previous (−1) line, with the matching selection. */
export function neighbourLine(
  items: readonly OwnedItem[],
  tokenId: string,
  step: number,
): { item: OwnedItem; sel: Selection; linha: number } | null {
  const current = findItemByToken(items, tokenId);
  const here = current && lineOf(current.m.tipoId);
  if (!current || !here) return null;
  const byLine = new Map<number, OwnedItem>();
  for (const it of items) {
    const l = lineOf(it.m.tipoId);
    if (l && l.family === here.family && !byLine.has(l.line)) byLine.set(l.line, it);
  }
  const lines = [...byLine.keys()].sort((a, b) => Math.abs(a) - Math.abs(b) || a - b);
  const linha = lines[lines.indexOf(here.line) + step];
  if (linha === undefined) return null;
  const item = byLine.get(linha)!;
  const position = current.m.selections.findIndex((s) => s.clobId === tokenId);
  const label = normaliseLabel(current.m.selections[position].label);
  const sel = item.m.selections.find((s) => normaliseLabel(s.label) === label) ?? item.m.selections[position];
  return sel ? { item, sel, linha } : null;
}
