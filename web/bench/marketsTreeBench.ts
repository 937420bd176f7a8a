/**
 * Rebuilding the markets tree (filters, game grouping, leagues, sport types,
 * favourites and sort) for a generated catalogue, against the bare JSON.parse
 * of the same events' text. Runs the same in Node and in the browser.
 */
import type { CatalogueEvent } from '@market/catalogue';
import { filterEvents } from '@market/page/filters';
import { buildTree, type TreeFavorites } from '@market/tree/buildTree';
import { getLeague, getSportType } from '@market/tree/sports';

export interface TreeBenchFigures {
  events: number;
  runs: number;
  rebuildMs: { median: number; p99: number };
  /** The rebuild's two halves: the page's filters (with the sports order) and the tree itself. */
  filterMs: { median: number };
  treeMs: { median: number };
  parseMs: { median: number; p99: number };
  ratio: number;
}

function rng(seed: number) {
  let s = seed >>> 0;
  return () => (s = (s * 1664525 + 1013904223) >>> 0) / 2 ** 32;
}

const CODES = ['epl', 'laliga', 'nba', 'nhl', 'atp', 'mlb', 'nfl', 'ufc', 'lol', 'cs2', 'ipl', 'bun', 'sea', 'mls', 'wta'];
const TEAMS = ['Lions', 'Tigers', 'Bears', 'Eagles', 'Sharks', 'Wolves', 'Hawks', 'Kings', 'Rovers', 'United'];

export function catalogue(n: number): CatalogueEvent[] {
  const r = rng(7);
  const now = Date.UTC(2026, 2, 7, 15);
  return Array.from({ length: n }, (_, i) => {
    const sporty = r() < 0.8;
    const code = CODES[Math.floor(r() * CODES.length)];
    const a = TEAMS[Math.floor(r() * TEAMS.length)];
    const b = TEAMS[Math.floor(r() * TEAMS.length)];
    const start = new Date(now + Math.floor((r() - 0.3) * 48) * 3_600_000).toISOString();
    const markets = Array.from({ length: 1 + Math.floor(r() * 4) }, (_, m) => ({
      id: `${i}-${m}`,
      question: `${a} vs ${b} ${m}`,
      outcomes: '["Yes","No"]',
      outcomePrices: '["0.5","0.5"]',
      clobTokenIds: `["${i}${m}1","${i}${m}2"]`,
      volume: r() * 1e5,
    }));
    return {
      id: i,
      slug: `${code}-${a}-${b}-${i}`.toLowerCase(),
      title: `${a} vs ${b} ${i}`,
      startTime: start,
      startDate: start,
      volume: r() * 1e6,
      markets,
      ...(sporty
        ? {
            sport: { sport: code },
            series: [{ title: `${code.toUpperCase()} 2025/26` }],
            tags: [{ slug: 'sports', label: 'Sports' }],
          }
        : { tags: [{ slug: 'politics' }] }),
    };
  });
}

const pct = (xs: number[], p: number) => [...xs].sort((x, y) => x - y)[Math.min(xs.length - 1, Math.floor(p * xs.length))];

export function runTreeBench({ events = 5_000, runs = 60 } = {}): TreeBenchFigures {
  const list = catalogue(events);
  const text = JSON.stringify(list);
  const starred = new Set(list.filter((_, i) => i % 97 === 0).map((e) => e.slug!));
  const favorites: TreeFavorites = {
    gameStarred: (k) => starred.has(k),
    leagueStarred: (c) => c === 'nba',
    hasFavoriteMarket: () => false,
  };
  const now = Date.UTC(2026, 2, 7, 15);
  const rebuild: number[] = [];
  const parse: number[] = [];
  const filter: number[] = [];
  const treeOnly: number[] = [];
  let sink = 0;
  for (let run = 0; run < runs + 5; run++) {
    const t0 = performance.now();
    const parsed = JSON.parse(text) as CatalogueEvent[];
    const t1 = performance.now();
    const shown = filterEvents(parsed, { category: 'sports', timeFilter: 'all', search: '' }, now);
    const tf = performance.now();
    const tree = buildTree({
      events: shown,
      sort: run % 2 ? 'alfabetica' : 'padrao',
      onlyFavorites: false,
      sportsMode: true,
      locale: 'pt-BR',
      otherLeagueName: 'Outros mercados',
      sportLabel: (id) => id,
      getLeague,
      getSportType,
      favorites,
    });
    const t2 = performance.now();
    sink += tree.total;
    if (run >= 5) {
      parse.push(t1 - t0);
      rebuild.push(t2 - t1);
      filter.push(tf - t1);
      treeOnly.push(t2 - tf);
    }
  }
  if (sink === 0) throw new Error('empty tree');
  const rebuildMs = { median: pct(rebuild, 0.5), p99: pct(rebuild, 0.99) };
  const parseMs = { median: pct(parse, 0.5), p99: pct(parse, 0.99) };
  return {
    events,
    runs,
    rebuildMs,
    filterMs: { median: pct(filter, 0.5) },
    treeMs: { median: pct(treeOnly, 0.5) },
    parseMs,
    ratio: rebuildMs.median / parseMs.median,
  };
}
