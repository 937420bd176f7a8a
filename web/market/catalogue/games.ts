import type { LadderTarget } from '@app/ladderTarget';
import type { CatalogueEvent, GameGroup, OwnedItem, Selection } from './types';

const slugOf = (e: CatalogueEvent) => (e.slug ?? '').trim();

/** The key of an event's game: a shorter slug that prefixes its own and whose event's title its title starts with. */
function gameKeyOf(e: CatalogueEvent, slug: string, bySlug: Map<string, CatalogueEvent>): string {
  const title = (e.title ?? '').trim();
  // The slug's prefixes of two parts or more, longest first, cut at its dashes.
  const first = slug.indexOf('-');
  for (let end = slug.lastIndexOf('-'); end > first; end = slug.lastIndexOf('-', end - 1)) {
    const prefix = slug.slice(0, end);
    const candidate = bySlug.get(prefix);
    if (candidate && title.startsWith((candidate.title ?? '').trim())) return prefix;
  }
  return slug || `id:${String(e.id)}`;
}

export function groupEventsByGame(events: readonly CatalogueEvent[]): GameGroup[] {
  const slugs = events.map(slugOf);
  const bySlug = new Map<string, CatalogueEvent>();
  events.forEach((e, i) => {
    if (slugs[i] && !bySlug.has(slugs[i])) bySlug.set(slugs[i], e);
  });
  const groups = new Map<string, { main: number; events: CatalogueEvent[] }>();
  events.forEach((e, i) => {
    const key = gameKeyOf(e, slugs[i], bySlug);
    const group = groups.get(key);
    // The event whose own slug is the key leads its game.
    if (!group) groups.set(key, { main: slugs[i] === key ? 0 : -1, events: [e] });
    else {
      if (group.main < 0 && slugs[i] === key) group.main = group.events.length;
      group.events.push(e);
    }
  });
  const out: GameGroup[] = [];
  for (const [key, { main, events: list }] of groups) {
    if (main > 0) list.unshift(...list.splice(main, 1));
    out.push({ key, main: list[0], events: list });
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
