/** A copy with `item` moved by `step` places; unchanged when it is absent or would leave the list. */
export function moveItem<T>(list: readonly T[], item: T, step: number): T[] {
  const from = list.indexOf(item);
  const to = from + step;
  if (from < 0 || to < 0 || to >= list.length) return [...list];
  const out = [...list];
  out.splice(from, 1);
  out.splice(to, 0, item);
  return out;
}

/** A copy with `item` taken out and put at the index `target` had. */
export function moveItemTo<T>(list: readonly T[], item: T, target: T): T[] {
  const from = list.indexOf(item);
  const to = list.indexOf(target);
  if (from < 0 || to < 0 || from === to) return [...list];
  const out = [...list];
  out.splice(from, 1);
  out.splice(to, 0, item);
  return out;
}

/** The price rows (or a preview of them) in the direction the odds run. */
export function reverseForInvert<T>(list: readonly T[], invertOdds: boolean): readonly T[] {
  return invertOdds ? [...list].reverse() : list;
}
