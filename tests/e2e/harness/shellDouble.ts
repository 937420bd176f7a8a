/**
 * A stand-in for the native shell, so pages run in a plain browser: the page
 * gets `window.__velatrixShell` (invoke, listen) before its own scripts run,
 * and every call lands here, in the test process, where one double serves all
 * windows of a context as the one native process does. The vault's commands
 * keep their state in memory and answer with the native texts; the shell's
 * window services act on the context's pages: geometry comes from a page's
 * viewport in physical pixels (logical × `scaleFactor`), a size set resizes
 * the viewport and sends `shell:window.resized`, and what a page asks of its
 * window (title, minimum size, on top, minimised, drags) is kept per label.
 * The updater's services and the restart play what `updater` is set to.
 * Tests add or replace commands with `handle` (for example `book_foto`) and
 * send events with `emit`.
 */
import type { BrowserContext, Page } from 'playwright-core';
import { bookFotoDouble } from '../../peers/bookFotoDouble';
import webPackage from '../../../web/package.json';

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

/** A refusal: the page's promise rejects with this plain text. */
export class Refusal {
  constructor(readonly text: string) {}
}

export interface Call {
  name: string;
  args: Record<string, unknown>;
  /** Label of the calling window. */
  label: string;
  page: Page;
}

export type CommandHandler = (call: Call) => unknown | Promise<unknown>;

type EntryName = 'signing-key' | 'l2-creds';

export interface ShellDoubleOptions {
  /** Entries in the credential store when the program starts; loaded into the vault as the start-up load does. */
  remembered?: Partial<Record<EntryName, string>>;
  /** App version answered by "shell:app.version". */
  version?: string;
  /** The CLOB host that `book_foto` asks (the test peers); without it the command is unknown. */
  clobRestUrl?: string;
}

type Reply = { ok: true; value: unknown } | { ok: false; error: string };

/** What a window was asked to be, per label. */
export interface WindowRecord {
  title?: string;
  minSize?: { width: number; height: number };
  alwaysOnTop: boolean;
  minimized: boolean;
  /** Calls of `start_dragging`. */
  drags: number;
  /** Outer position, logical pixels. */
  position: { x: number; y: number };
}

const BINDING = '__velatrixShellDoubleCall';

/** Runs in the page before its scripts: the bridge object the shell would inject. */
function installBridge(binding: string) {
  const w = window as unknown as { __velatrixShellDoubleLabel?: string };
  type Handler = (payload: unknown) => void;
  const listeners = new Map<string, Set<Handler>>();
  const call = (name: string, args: unknown): Promise<{ ok: boolean; value?: unknown; error?: string }> =>
    (window as unknown as Record<string, (n: string, a: unknown) => Promise<never>>)[binding](name, args);
  Object.defineProperty(window, '__velatrixShellDouble', {
    value: {
      emit(event: string, payload: unknown) {
        for (const h of [...(listeners.get(event) ?? [])]) h(payload);
      },
    },
  });
  Object.defineProperty(window, '__velatrixShell', {
    value: {
      get label() {
        return w.__velatrixShellDoubleLabel ?? 'main';
      },
      invoke(name: string, args?: Record<string, unknown>) {
        return call(name, args ?? {}).then((r) => (r.ok ? r.value : Promise.reject(r.error)));
      },
      listen(event: string, handler: Handler) {
        let set = listeners.get(event);
        if (!set) listeners.set(event, (set = new Set()));
        set.add(handler);
        return () => void set.delete(handler);
      },
    },
  });
}

function jsonKind(v: unknown): string {
  if (v === null) return 'null';
  if (Array.isArray(v)) return 'array';
  if (typeof v === 'number') return 'number';
  if (typeof v === 'object') return 'object';
  return typeof v;
}

export class ShellDouble {
  /** The native vault's three fields. */
  readonly vault: { signing_key: string | null; l2_creds: string | null; persisted: boolean } = {
    signing_key: null,
    l2_creds: null,
    persisted: false,
  };
  /** The credential store's entries. */
  readonly credentialStore = new Map<EntryName, string>();
  /** When set, every write and deletion of the credential store fails with this text. */
  storeFailure: string | null = null;
  /** Every call, in order. */
  readonly calls: { label: string; name: string; args: Record<string, unknown> }[] = [];
  /** URLs handed to the system browser. */
  readonly openedUrls: string[] = [];
  readonly version: string;
  /** Physical pixels per logical pixel of every window. */
  scaleFactor = 1;
  /**
   * The updater as the double plays it: the check offers `offer` (none when
   * null) under a fresh rid; a download sends `started` with `contentLength`
   * (0: unknown), one `progress` per chunk and `finished` to the caller, then
   * waits for `hold` when set and refuses with `downloadRefusal` when set;
   * install refuses with `installRefusal` when set. Restarts are counted.
   */
  readonly updater: {
    offer: { version: string; notes?: string | null; date?: string | null } | null;
    contentLength: number;
    chunks: number[];
    hold: Promise<void> | null;
    downloadRefusal: string | null;
    installRefusal: string | null;
    restarts: number;
  } = {
    offer: null,
    contentLength: 0,
    chunks: [],
    hold: null,
    downloadRefusal: null,
    installRefusal: null,
    restarts: 0,
  };
  private nextRid = 1;
  /** When set, `shell:window.create` fails with this text, as the native shell does for a web view that cannot be made. */
  createFailure: string | null = null;
  /** Per label: what the window was asked to be. */
  readonly windows = new Map<string, WindowRecord>();

  private readonly handlers = new Map<string, CommandHandler>();
  private readonly labels = new Map<Page, string>();
  private context: BrowserContext | null = null;
  private origin = '';

  constructor(options: ShellDoubleOptions = {}) {
    this.version = options.version ?? webPackage.version;
    for (const [name, value] of Object.entries(options.remembered ?? {}) as [EntryName, string][]) {
      this.credentialStore.set(name, value);
    }
    const key = this.credentialStore.get('signing-key');
    if (key !== undefined) {
      this.vault.signing_key = key;
      this.vault.persisted = true;
    }
    this.vault.l2_creds = this.credentialStore.get('l2-creds') ?? null;
    this.installVaultCommands();
    this.installWindowServices();
    const clob = options.clobRestUrl;
    if (clob) {
      this.handle('book_foto', (c) =>
        bookFotoDouble(clob, c.args.token).catch((text: unknown) => {
          throw new Refusal(String(text));
        }),
      );
    }
  }

  /** Whether a command of that name is served. */
  handles(name: string): boolean {
    return this.handlers.has(name);
  }

  /** Adds or replaces a command; a thrown `Refusal` (or a rejected promise with one) refuses the call. */
  handle(name: string, handler: CommandHandler): this {
    this.handlers.set(name, handler);
    return this;
  }

  /** Puts the bridge into every page of the context, present and future. */
  async install(context: BrowserContext, origin: string): Promise<void> {
    await this.attach(context, origin);
    await context.exposeBinding(BINDING, ({ page }, name: string, args: Record<string, unknown>) =>
      this.dispatch(page, name, args),
    );
    await context.addInitScript(installBridge, BINDING);
  }

  /** Knows the context's windows without giving them a bridge (a plain browser). */
  async attach(context: BrowserContext, origin: string): Promise<void> {
    this.context = context;
    this.origin = origin;
  }

  /** Opens a window: a new page of the context under a label, on a path of the interface. */
  async openWindow(label: string, path = '/'): Promise<Page> {
    const page = await this.newWindowPage(label);
    await page.goto(new URL(path, this.origin).href);
    return page;
  }

  private async newWindowPage(label: string): Promise<Page> {
    if (!this.context) throw new Error('install the double first');
    const blank = this.context.pages().find((p) => p.url() === 'about:blank' && !this.labels.has(p));
    const page = blank ?? (await this.context.newPage());
    this.labels.set(page, label);
    page.on('close', () => this.labels.delete(page));
    await page.addInitScript((l: string) => {
      (window as unknown as { __velatrixShellDoubleLabel?: string }).__velatrixShellDoubleLabel = l;
    }, label);
    return page;
  }

  /** The window record of a label, made on first use. */
  windowOf(label: string): WindowRecord {
    let w = this.windows.get(label);
    if (!w) this.windows.set(label, (w = { alwaysOnTop: false, minimized: false, drags: 0, position: { x: 0, y: 0 } }));
    return w;
  }

  /** The options of every window created, in order. */
  createdWindows(): Record<string, unknown>[] {
    return this.calls.filter((c) => c.name === 'shell:window.create').map((c) => c.args);
  }

  /** Resizes a window as the trader would (logical pixels) and tells it, in physical pixels. */
  async resizeWindow(label: string, width: number, height: number): Promise<void> {
    const page = this.pageOf(label);
    if (!page) return;
    await page.setViewportSize({ width, height });
    await this.emit(label, 'shell:window.resized', { width: width * this.scaleFactor, height: height * this.scaleFactor });
  }

  labelOf(page: Page): string {
    return this.labels.get(page) ?? 'main';
  }

  pageOf(label: string): Page | undefined {
    for (const [page, l] of this.labels) if (l === label) return page;
    return undefined;
  }

  /** Sends an event to the window of that label, as the native side does. */
  async emit(label: string, event: string, payload: Json): Promise<void> {
    const page = this.pageOf(label);
    if (!page) return;
    const message: { event: string; payload: unknown } = { event, payload };
    await page.evaluate(
      (m: { event: string; payload: unknown }) =>
        (window as unknown as { __velatrixShellDouble: { emit(e: string, p: unknown): void } }).__velatrixShellDouble.emit(
          m.event,
          m.payload,
        ),
      message,
    );
  }

  private async dispatch(page: Page, name: string, args: Record<string, unknown>): Promise<Reply> {
    const label = this.labelOf(page);
    this.calls.push({ label, name, args });
    const handler = this.handlers.get(name);
    if (!handler) return { ok: false, error: `Command ${name} not found` };
    try {
      return { ok: true, value: (await handler({ name, args, label, page })) ?? null };
    } catch (e) {
      if (e instanceof Refusal) return { ok: false, error: e.text };
      return { ok: false, error: e instanceof Error ? e.message : String(e) };
    }
  }

  // The router's argument conversion: a missing key or a value of the wrong type refuses the call.
  private arg(call: Call, key: string, type: 'string' | 'boolean'): never | string | boolean {
    const fail = (reason: string) => new Refusal(`invalid args \`${key}\` for command \`${call.name}\`: ${reason}`);
    if (!(key in call.args)) throw fail(`command ${call.name} missing required key ${key}`);
    const v = call.args[key];
    if (typeof v !== type) throw fail(`[json.exception.type_error.302] type must be ${type}, but is ${jsonKind(v)}`);
    return v as string | boolean;
  }

  /** The credential store's write or deletion: null on success, else its error text. */
  private persist(entry: EntryName, value: string, remember: boolean): string | null {
    if (remember) {
      if (this.storeFailure) return this.storeFailure;
      this.credentialStore.set(entry, value);
    } else if (!this.storeFailure) {
      this.credentialStore.delete(entry);
    }
    return null;
  }

  private installVaultCommands() {
    const v = this.vault;
    this.handle('arm_signing_key', (c) => {
      const key = this.arg(c, 'key', 'string') as string;
      const remember = this.arg(c, 'remember', 'boolean') as boolean;
      v.signing_key = key;
      const r = this.persist('signing-key', key, remember);
      v.persisted = remember && r === null;
      return r;
    });
    this.handle('arm_l2_creds', (c) => {
      const creds = this.arg(c, 'creds', 'string') as string;
      const remember = this.arg(c, 'remember', 'boolean') as boolean;
      v.l2_creds = creds;
      return this.persist('l2-creds', creds, remember);
    });
    this.handle('get_signing_key', () => v.signing_key);
    this.handle('get_l2_creds', () => v.l2_creds);
    this.handle('has_signing_key', () => v.signing_key !== null);
    this.handle('has_l2_creds', () => v.l2_creds !== null);
    this.handle('has_persisted_signing_key', () => v.persisted);
    this.handle('clear_signing_key', () => {
      v.signing_key = null;
      v.l2_creds = null;
      v.persisted = false;
      for (const entry of ['signing-key', 'l2-creds'] as const) {
        if (!this.credentialStore.has(entry)) continue;
        if (this.storeFailure) throw new Refusal(this.storeFailure);
        this.credentialStore.delete(entry);
      }
      return null;
    });
  }

  private installWindowServices() {
    this.handle('shell:app.version', () => this.version);
    this.handle('shell:window.list', () => [...this.labels.values()]);
    this.handle('shell:window.create', async (c) => {
      const label = String(c.args.label ?? '');
      const url = String(c.args.url ?? '/');
      if (!label) throw new Refusal('window label missing');
      if (this.pageOf(label)) throw new Refusal(`a window with label \`${label}\` already exists`);
      if (this.createFailure !== null) {
        // The native shell refuses the call and tells the caller by event too.
        const error = this.createFailure;
        await this.emit(c.label, 'shell:window.create_failed', { label, error });
        throw new Refusal(error);
      }
      const w = this.windowOf(label);
      if (typeof c.args.title === 'string') w.title = c.args.title;
      if (typeof c.args.x === 'number' && typeof c.args.y === 'number') w.position = { x: c.args.x, y: c.args.y };
      const page = await this.newWindowPage(label);
      const width = typeof c.args.width === 'number' ? c.args.width : undefined;
      const height = typeof c.args.height === 'number' ? c.args.height : undefined;
      if (width !== undefined && height !== undefined) await page.setViewportSize({ width, height });
      await page.goto(new URL(url, this.origin).href);
      return null;
    });
    const target = (c: Call) => (c.args.label === undefined ? c.label : String(c.args.label));
    const pageFor = (c: Call) => {
      const page = this.pageOf(target(c));
      if (!page) throw new Refusal(`window \`${target(c)}\` not found`);
      return page;
    };
    const num = (c: Call, key: string) => {
      const v = c.args[key];
      if (typeof v !== 'number' || !Number.isFinite(v)) throw new Refusal(`invalid args \`${key}\` for command \`${c.name}\``);
      return v;
    };
    const viewport = (c: Call) => {
      const size = pageFor(c).viewportSize() ?? { width: 0, height: 0 };
      return { width: Math.round(size.width * this.scaleFactor), height: Math.round(size.height * this.scaleFactor) };
    };
    this.handle('shell:window.minimize', (c) => {
      pageFor(c);
      this.windowOf(target(c)).minimized = true;
      return null;
    });
    this.handle('shell:window.set_title', (c) => {
      pageFor(c);
      this.windowOf(target(c)).title = String(c.args.title ?? '');
      return null;
    });
    this.handle('shell:window.set_min_size', (c) => {
      pageFor(c);
      this.windowOf(target(c)).minSize = { width: num(c, 'width'), height: num(c, 'height') };
      return null;
    });
    this.handle('shell:window.set_always_on_top', (c) => {
      pageFor(c);
      this.windowOf(target(c)).alwaysOnTop = c.args.onTop === true;
      return null;
    });
    this.handle('shell:window.set_size', async (c) => {
      const page = pageFor(c);
      const width = num(c, 'width');
      const height = num(c, 'height');
      await page.setViewportSize({ width, height });
      // The native shell reports a size change of its own accord, to the window itself.
      void this.emit(target(c), 'shell:window.resized', {
        width: width * this.scaleFactor,
        height: height * this.scaleFactor,
      }).catch(() => {});
      return null;
    });
    this.handle('shell:window.inner_size', (c) => viewport(c));
    this.handle('shell:window.outer_size', (c) => viewport(c));
    this.handle('shell:window.outer_position', (c) => {
      pageFor(c);
      const p = this.windowOf(target(c)).position;
      return { x: Math.round(p.x * this.scaleFactor), y: Math.round(p.y * this.scaleFactor) };
    });
    this.handle('shell:window.scale_factor', (c) => {
      pageFor(c);
      return this.scaleFactor;
    });
    this.handle('shell:window.start_dragging', (c) => {
      pageFor(c);
      this.windowOf(c.label).drags += 1;
      return null;
    });
    this.handle('shell:window.set_focus', async (c) => {
      const label = c.args.label === undefined ? c.label : String(c.args.label);
      await this.pageOf(label)?.bringToFront();
      return null;
    });
    this.handle('shell:window.close', async (c) => {
      const label = c.args.label === undefined ? c.label : String(c.args.label);
      await this.pageOf(label)?.close();
      return null;
    });
    this.handle('shell:opener.open_url', (c) => {
      this.openedUrls.push(String(c.args.url ?? ''));
      return null;
    });
    this.installUpdaterServices();
  }

  private installUpdaterServices() {
    const u = this.updater;
    const known = new Set<number>();
    const ridOf = (c: Call) => {
      const rid = Number(c.args.rid);
      if (!known.has(rid)) throw new Refusal('no such update (unknown or released)');
      return rid;
    };
    this.handle('shell:updater.check', () => {
      if (!u.offer) return null;
      const rid = this.nextRid++;
      known.add(rid);
      const offer = { version: u.offer.version, notes: u.offer.notes ?? null, date: u.offer.date ?? null };
      return { ...offer, currentVersion: this.version, body: offer.notes, rawJson: offer, rid };
    });
    this.handle('shell:updater.download', async (c) => {
      const rid = ridOf(c);
      const event = 'shell:updater.download';
      await this.emit(c.label, event, { rid, event: 'started', contentLength: u.contentLength });
      for (const chunkLength of u.chunks) await this.emit(c.label, event, { rid, event: 'progress', chunkLength });
      if (u.hold) await u.hold;
      await this.emit(c.label, event, { rid, event: 'finished' });
      if (u.downloadRefusal !== null) throw new Refusal(u.downloadRefusal);
      return null;
    });
    this.handle('shell:updater.install', (c) => {
      ridOf(c);
      if (u.installRefusal !== null) throw new Refusal(u.installRefusal);
      return null;
    });
    this.handle('shell:resources.close', (c) => {
      known.delete(ridOf(c));
      return null;
    });
    this.handle('shell:process.restart', () => {
      u.restarts += 1;
      return null;
    });
  }
}
