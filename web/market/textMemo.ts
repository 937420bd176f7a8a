/**
 * `answer` with each text's answer kept: the catalogue's texts (titles, tags,
 * start times) repeat within a rebuild and from one rebuild to the next. An
 * answer depends on its text alone, so a kept one is never stale; past
 * `bound` texts the memo starts again, so an odd feed cannot grow it.
 */
export function memoByText<T extends NonNullable<unknown> | null>(
  bound: number,
  answer: (text: string) => T,
): (text: string) => T {
  const kept = new Map<string, T>();
  return (text) => {
    let value = kept.get(text);
    if (value === undefined) {
      if (kept.size >= bound) kept.clear();
      value = answer(text);
      kept.set(text, value);
    }
    return value;
  };
}
