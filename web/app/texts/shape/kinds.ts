/**
 * The kinds of entry a text table holds. A plain text is `string`; a list is
 * a fixed-length tuple; a text function is typed by its parameters. A
 * parameter typed `Shown` is written as given; a `number` parameter is
 * formatted by the entry itself (decimals, digit grouping, plural forms), so
 * each language decides its own.
 */
export type Shown = string | number;

export type Pair = { label: string; desc: string };
export type Group<K extends string, V> = { readonly [P in K]: V };

/** The "attention" and the "failure" wording of one health headline. */
export type Headline = readonly [attention: string, failure: string];
/** Three numbered steps of an instruction. */
export type Steps = readonly [string, string, string];
