/**
 * One side of the book as a persistent map: a shared base that is never
 * changed once published, plus small layers of the levels changed since.
 * Every published side is a new object (so selectors see what changed), yet
 * a frame copies only the layers, not the ~200 levels; the layers fold into
 * a fresh plain map once they grow past a bound. Reads and iteration order
 * are those of the plain `Map` the same edits would have made.
 */
/** Price → size (or shares), numbers: one side's levels as the store publishes them. */
export type PriceMap = ReadonlyMap<number, number>;

/** Sizes in a side are > 0, so 0 marks a base level that is gone. */
const GONE = 0;
/** Layered levels past which a side folds into a plain map (about √ of a 200-level side, by measurement). */
const FOLD_AFTER = 16;
/** Smaller sides are cheaper to copy whole than to read through layers. */
const LAYER_FROM = 64;

export class LayeredSide implements ReadonlyMap<number, number> {
  constructor(
    /** Never changed once shared. */
    readonly base: ReadonlyMap<number, number>,
    /** Base levels with a new size in place, or GONE. */
    readonly changed: ReadonlyMap<number, number>,
    /** Levels after the base's, in insertion order (new ones and those removed and laid again). */
    readonly tail: ReadonlyMap<number, number>,
    readonly size: number,
  ) {}

  get(price: number): number | undefined {
    const t = this.tail.get(price);
    if (t !== undefined) return t;
    const c = this.changed.get(price);
    if (c !== undefined) return c === GONE ? undefined : c;
    return this.base.get(price);
  }

  has(price: number): boolean {
    return this.get(price) !== undefined;
  }

  forEach(cb: (size: number, price: number, map: ReadonlyMap<number, number>) => void, thisArg?: unknown): void {
    for (const [p, s] of this.entries()) cb.call(thisArg, s, p, this);
  }

  entries(): MapIterator<[number, number]> {
    return this.levels() as MapIterator<[number, number]>;
  }

  keys(): MapIterator<number> {
    return (function* (side: LayeredSide) {
      for (const [p] of side.levels()) yield p;
    })(this) as MapIterator<number>;
  }

  values(): MapIterator<number> {
    return (function* (side: LayeredSide) {
      for (const [, s] of side.levels()) yield s;
    })(this) as MapIterator<number>;
  }

  [Symbol.iterator](): MapIterator<[number, number]> {
    return this.entries();
  }

  private *levels(): Generator<[number, number]> {
    for (const [p, s] of this.base) {
      const c = this.changed.get(p);
      if (c === undefined) yield [p, s];
      else if (c !== GONE) yield [p, c];
    }
    yield* this.tail;
  }
}

/** The edits of one batch to one side; `publish` gives the new side and ends the draft. */
export class SideDraft {
  private readonly base: ReadonlyMap<number, number>;
  private readonly changed: Map<number, number>;
  private readonly tail: Map<number, number>;
  /** A small plain side is copied once and edited in place: it would be copied whole on publish anyway. */
  private readonly plain: Map<number, number> | null = null;
  private n: number;

  constructor(from: PriceMap) {
    if (!(from instanceof LayeredSide) && from.size < LAYER_FROM) {
      this.plain = new Map(from);
      this.base = this.changed = this.tail = this.plain;
    } else if (from instanceof LayeredSide) {
      this.base = from.base;
      this.changed = new Map(from.changed);
      this.tail = new Map(from.tail);
    } else {
      this.base = from;
      this.changed = new Map();
      this.tail = new Map();
    }
    this.n = from.size;
  }

  get size(): number {
    return this.plain ? this.plain.size : this.n;
  }

  /** Lays a level of size > 0, where a `Map.set` would. */
  set(price: number, size: number): void {
    if (this.plain) this.plain.set(price, size);
    else if (this.tail.has(price)) this.tail.set(price, size);
    else if (this.base.has(price) && this.changed.get(price) !== GONE) this.changed.set(price, size);
    else {
      this.tail.set(price, size);
      this.n++;
    }
  }

  /** Removes a level, as `Map.delete` does; whether it was there. */
  delete(price: number): boolean {
    if (this.plain) return this.plain.delete(price);
    if (this.tail.delete(price)) {
      // A base level laid again already carries GONE in `changed`.
      this.n--;
      return true;
    }
    if (this.base.has(price) && this.changed.get(price) !== GONE) {
      this.changed.set(price, GONE);
      this.n--;
      return true;
    }
    return false;
  }

  publish(): PriceMap {
    if (this.plain) return this.plain;
    const side = new LayeredSide(this.base, this.changed, this.tail, this.n);
    return this.n < LAYER_FROM || this.changed.size + this.tail.size > FOLD_AFTER ? new Map(side) : side;
  }
}
