/**
 * The window's diagnostics log: a ring of the last 400 tagged events, kept in
 * memory only. Logging is a cheap append that holds the data by reference;
 * nothing is formatted until a dump is copied. Callers keep secrets out of
 * the data (keys, API secrets, signatures, signed headers never go in).
 */

/**
 * The known tags. Each area declares its own in its own file:
 *   declare module '@app/diag' { interface DiagTagMap { 'area.name': true } }
 * so a misspelt tag does not compile.
 */
export interface DiagTagMap {}
export type DiagTag = keyof DiagTagMap;

export const BUILD_TAG = 'book-por-janela-2026-11-01';

const RING_SIZE = 400;
const LABEL_MAX = 32;
const UNSERIALISABLE = '<não serializável>';

interface Entry {
  t: number;
  tag: string;
  data: unknown;
}

const startedAt = Date.now();
// A fixed ring: `next` is where the next entry goes, `count` how many are held.
const ring: Entry[] = new Array(RING_SIZE);
let next = 0;
let count = 0;
let label = '';
const probedTags = new Set<string>();

export function logDiag(tag: DiagTag, data?: unknown): void {
  ring[next] = { t: Date.now(), tag, data };
  next = (next + 1) % RING_SIZE;
  if (count < RING_SIZE) count += 1;
}

function entriesOldestFirst(): Entry[] {
  const start = (next - count + RING_SIZE) % RING_SIZE;
  const out: Entry[] = [];
  for (let i = 0; i < count; i++) out.push(ring[(start + i) % RING_SIZE]);
  return out;
}

/** First `max` characters of a text (whole code points). */
function firstChars(text: string, max: number): string {
  if (text.length <= max) return text;
  return Array.from(text.slice(0, max * 2))
    .slice(0, max)
    .join('');
}

export function setDiagLabel(value: unknown): void {
  label = value == null ? '' : firstChars(String(value).trim(), LABEL_MAX);
}

/** An order or token id as the log keeps it: its last six characters. */
export function cutId(id: string | number | bigint | null | undefined): string {
  return id == null ? '' : String(id).slice(-6);
}

/** A free text (server message, reason) cut to the length its log entry states. */
export function cutText(text: unknown, max: number): string {
  if (text == null) return '';
  return firstChars(typeof text === 'string' ? text : String(text), max);
}

function json(value: unknown): string {
  try {
    return JSON.stringify(value) ?? UNSERIALISABLE;
  } catch {
    return UNSERIALISABLE;
  }
}

export interface DiagMeta {
  versao?: string;
  [member: string]: unknown;
}

/** The dump as it is copied: header lines, then one line per event, oldest first. */
export function buildDiagnosticsDump(meta?: DiagMeta): string {
  let first = `# diagnóstico da ladder · build ${BUILD_TAG}`;
  if (meta && typeof meta.versao === 'string' && meta.versao !== '') first += ` · v${meta.versao}`;
  if (label !== '') first += ` · ${label}`;
  const lines = [first, `# ${new Date(startedAt).toISOString()} (t=0) · ${count} eventos`];
  if (meta !== undefined) lines.push(`# ${json(meta)}`);
  for (const e of entriesOldestFirst()) {
    let line = `${String(Math.round(e.t - startedAt)).padStart(7)}ms ${e.tag}`;
    if (e.data) line += ` ${json(e.data)}`;
    lines.push(line);
  }
  return lines.join('\n');
}

function copyWithCommand(text: string): boolean {
  const area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.style.position = 'fixed';
  area.style.top = '0';
  area.style.left = '0';
  area.style.opacity = '0';
  area.style.pointerEvents = 'none';
  document.body.appendChild(area);
  try {
    area.select();
    return document.execCommand('copy');
  } catch {
    return false;
  } finally {
    area.remove();
  }
}

/** Puts the dump on the clipboard; false (and the dump on the console) when no way of copying worked. */
export async function copyDiagnostics(meta?: DiagMeta): Promise<boolean> {
  const dump = buildDiagnosticsDump(meta);
  try {
    await navigator.clipboard.writeText(dump);
    return true;
  } catch {
    // No asynchronous clipboard, or it refused: try the copy command.
  }
  if (copyWithCommand(dump)) return true;
  console.log(dump);
  return false;
}

const FEE_NAME = /fee|tax|comm|rebate/i;

function feeShape(obj: object): { campos: string[]; taxa: Record<string, unknown> } {
  const taxa: Record<string, unknown> = {};
  for (const [name, value] of Object.entries(obj)) {
    if (FEE_NAME.test(name) && (value === null || typeof value !== 'object')) taxa[name] = value;
  }
  return { campos: Object.keys(obj), taxa };
}

/** Logs once per tag and window which fields an API record has and which look like fees. */
export function probeFeeFields(tag: DiagTag, record: unknown, member?: string): void {
  if (record === null || typeof record !== 'object' || probedTags.has(tag)) return;
  probedTags.add(tag);
  const shape = feeShape(record);
  const data: Record<string, unknown> = { ...shape, achou: Object.keys(shape.taxa).length > 0 };
  if (member !== undefined) {
    let inner = (record as Record<string, unknown>)[member];
    if (Array.isArray(inner)) inner = inner[0];
    if (inner !== null && typeof inner === 'object') data[member] = feeShape(inner);
  }
  logDiag(tag, data);
}
