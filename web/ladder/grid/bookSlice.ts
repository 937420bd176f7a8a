/**
 * A slice of the book store that draws again only when one of its fields
 * changes. Every level change runs the selector of every mounted row, so the
 * comparison walks the slice's few fields in place; zustand's `useShallow`
 * would build two maps of them on each call.
 */
import { useRef } from 'react';
import { useBookStore, type BookState } from '@market/bookStore';

/** Same values under the same keys; both slices come from one selector, so they carry the same keys. */
export function sameFields<T extends object>(a: T, b: T): boolean {
  for (const k in a) if (!Object.is(a[k], b[k])) return false;
  return true;
}

export function useBookSlice<T extends object>(select: (s: BookState) => T): T {
  const last = useRef<T | undefined>(undefined);
  return useBookStore((s) => {
    const next = select(s);
    const prev = last.current;
    if (prev !== undefined && sameFields(prev, next)) return prev;
    last.current = next;
    return next;
  });
}
