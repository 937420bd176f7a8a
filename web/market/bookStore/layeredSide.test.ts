import { describe, expect, it } from 'vitest';
import { LayeredSide, SideDraft } from './layeredSide';
import type { PriceMap } from './bookMath';

function rng(seed: number) {
  let s = seed >>> 0;
  return () => (s = (s * 1664525 + 1013904223) >>> 0) / 2 ** 32;
}

const levels = (n: number) => new Map(Array.from({ length: n }, (_, i) => [0.3 + i / 1000, 100 + i] as [number, number]));

describe('a layered side reads as the plain map the same edits make', () => {
  it.each([
    ['a 200-level side', 200, 1, 600],
    ['a side about the layering size, shrinking below it and growing back', 70, 3, 1],
    ['a small side, copied whole', 20, 5, 0],
  ])('%s, through many batches', (_, n, seed, minLayered) => {
    const r = rng(seed);
    let side: PriceMap = levels(n);
    const plain = new Map(side);
    let layered = 0;
    for (let batch = 0; batch < 1_000; batch++) {
      const before = side;
      const beforeEntries = [...before];
      const draft = new SideDraft(side);
      for (let k = 1 + Math.floor(r() * 3); k > 0; k--) {
        // Prices a little past the side's, so levels come, go and come back.
        const price = 0.3 + Math.floor(r() * (n + 20)) / 1000;
        if (r() < 0.4) expect(draft.delete(price)).toBe(plain.delete(price));
        else {
          const size = 1 + Math.floor(r() * 500);
          draft.set(price, size);
          plain.set(price, size);
        }
        expect(draft.size).toBe(plain.size);
      }
      side = draft.publish();
      if (side instanceof LayeredSide) layered++;
      expect(side).not.toBe(before);
      expect([...before]).toEqual(beforeEntries); // a published side never changes
      expect([...side]).toEqual([...plain]); // insertion order too
      expect([...side.keys()]).toEqual([...plain.keys()]);
      expect([...side.values()]).toEqual([...plain.values()]);
      expect(side.size).toBe(plain.size);
      for (let p = 0; p < n + 20; p++) {
        const price = 0.3 + p / 1000;
        expect(side.get(price)).toBe(plain.get(price));
        expect(side.has(price)).toBe(plain.has(price));
      }
    }
    expect(layered).toBeGreaterThanOrEqual(minLayered);
    expect(layered).toBeLessThan(1_000); // and it folds into plain maps
  });

  it('walks its levels in forEach with the side as the map', () => {
    const draft = new SideDraft(levels(100));
    draft.delete(0.3);
    draft.set(0.3, 7);
    draft.set(0.301, 8);
    const side = draft.publish();
    const seen: [number, number][] = [];
    side.forEach((size, price, map) => {
      expect(map).toBe(side);
      seen.push([price, size]);
    });
    expect(seen.slice(0, 1)).toEqual([[0.301, 8]]);
    expect(seen.at(-1)).toEqual([0.3, 7]);
    expect(seen).toHaveLength(100);
  });
});
