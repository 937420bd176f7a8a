import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ShellBridge } from '../shellBridge';
import type * as Windows from './index';
import {
  findLadderWindow,
  isLadderLabel,
  ladderUrl,
  LADDER_REGISTRY_KEY,
  LADDER_SESSION_KEY,
  newLadderLabel,
  normalizeLadderSession,
  pruneLadderRegistry,
  readLadderRegistry,
  registerLadderWindow,
  writeLadderRegistry,
  type LadderRegistry,
} from './index';

/** A shell bridge in the page: records calls, answers geometry at a scale factor, sends events. */
function fakeShell(
  options: { scale?: number; inner?: { width: number; height: number }; open?: string[]; refuse?: Record<string, string> } = {},
) {
  const calls: Array<[string, Record<string, unknown>]> = [];
  const listeners = new Map<string, Set<(p: unknown) => void>>();
  const state = {
    scale: options.scale ?? 1,
    inner: options.inner ?? { width: 280, height: 820 },
    open: options.open ?? ['main'],
  };
  const bridge: ShellBridge = {
    label: 'main',
    async invoke(name, args = {}) {
      calls.push([name, args]);
      const refusal = options.refuse?.[name];
      if (refusal) throw refusal;
      switch (name) {
        case 'shell:window.list':
          return [...state.open];
        case 'shell:window.inner_size':
          return { width: state.inner.width * state.scale, height: state.inner.height * state.scale };
        case 'shell:window.scale_factor':
          return state.scale;
        case 'shell:window.set_size':
          state.inner = { width: args.width as number, height: args.height as number };
          return null;
        default:
          return null;
      }
    },
    listen(event, handler) {
      let set = listeners.get(event);
      if (!set) listeners.set(event, (set = new Set()));
      set.add(handler);
      return () => void set.delete(handler);
    },
  };
  window.__velatrixShell = bridge;
  const emit = (event: string, payload: unknown) => listeners.get(event)?.forEach((h) => h(payload));
  const named = (name: string) => calls.filter(([n]) => n === name).map(([, a]) => a);
  return { calls, state, emit, named };
}

/** The module as a freshly loaded page has it (its per-page memory reset). */
async function freshPage(): Promise<typeof Windows> {
  vi.resetModules();
  return import('./index');
}

beforeEach(() => localStorage.clear());
afterEach(() => {
  delete window.__velatrixShell;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('ladder addresses and labels', () => {
  it.each([
    [{ tokenId: '123', title: 'A — B · Sim' }, '/ladder?token=123&popup=true&title=A+%E2%80%94+B+%C2%B7+Sim'],
    [
      { tokenId: '123', title: 'A — B · Sim', oppTokenId: '456' },
      '/ladder?token=123&popup=true&title=A+%E2%80%94+B+%C2%B7+Sim&opp=456&oppLabel=',
    ],
    [
      { tokenId: '1', title: 'x&y=z', oppTokenId: '2', oppLabel: 'Não', conditionId: '0xc', eventId: '77' },
      '/ladder?token=1&popup=true&title=x%26y%3Dz&opp=2&oppLabel=N%C3%A3o&cond=0xc&ev=77',
    ],
    [{ tokenId: '1', title: '', eventId: '9' }, '/ladder?token=1&popup=true&title=&ev=9'],
  ])('%o -> %s', (target, url) => {
    expect(ladderUrl(target)).toBe(url);
  });

  it.each([
    ['main', false],
    ['', false],
    [undefined, false],
    ['ladder-abc', true],
    ['other', true],
  ])('label %o is a ladder label: %s', (label, expected) => {
    expect(isLadderLabel(label)).toBe(expected);
  });

  it('makes labels from the time, a per-page counter and up to three random characters', async () => {
    const page = await freshPage();
    const now = 1_700_000_000_000;
    expect(page.newLadderLabel(now, 0.5)).toBe(`ladder-${now.toString(36)}-0${(0.5).toString(36).slice(2, 5)}`);
    expect(page.newLadderLabel(now, 0.123456)).toMatch(new RegExp(`^ladder-${now.toString(36)}-1[0-9a-z]{3}$`));
    expect(page.newLadderLabel(now, 0)).toBe(`ladder-${now.toString(36)}-2`);
    expect(newLadderLabel()).not.toBe(newLadderLabel());
  });
});

describe('ladder session', () => {
  it.each([
    ['nothing stored', null, {}],
    ['width out of range takes the default, not a clamp', { width: 5000 }, { width: 280 }],
    ['a number in text', { ordersHeight: '200' }, { ordersHeight: 200 }],
    ['booleans only from real booleans', { pinned: 'true', graficoVisivel: 1, ordersVisible: 0 }, {}],
    [
      'switches stored as such',
      { pinned: true, graficoVisivel: true, ordersVisible: false },
      { pinned: true, graficoVisivel: true, ordersVisible: false },
    ],
    [
      'rounding happens before the range check',
      { height: 119.6, graficoHeight: 69.4, width: 150.4 },
      { height: 120, width: 150 },
    ],
    ['junk and empty text', { width: 'wide', height: '', ordersHeight: null }, {}],
    ['not an object', [1, 2], {}],
  ])('%s', (_, stored, changed) => {
    expect(normalizeLadderSession(stored)).toEqual({
      ordersVisible: true,
      ordersHeight: 150,
      graficoVisivel: false,
      graficoHeight: 140,
      pinned: false,
      width: 280,
      height: 820,
      ...changed,
    });
  });
});

describe('window registry', () => {
  const stored = () => JSON.parse(localStorage.getItem(LADDER_REGISTRY_KEY) ?? '{}') as LadderRegistry;
  const dead = () => false;

  it('reads only well-formed entries', () => {
    localStorage.setItem(
      LADDER_REGISTRY_KEY,
      JSON.stringify({
        a: { token: 't', at: '5' },
        b: { token: '' },
        c: 'x',
        d: { token: 't2', at: 'soon' },
        '': { token: 't' },
      }),
    );
    expect(readLadderRegistry()).toEqual({ a: { token: 't', at: 5 }, d: { token: 't2', at: 0 } });
    for (const raw of ['not json', '[1]', '"text"', 'null']) {
      localStorage.setItem(LADDER_REGISTRY_KEY, raw);
      expect(readLadderRegistry()).toEqual({});
    }
  });

  it('keeps the 32 newest of 40 entries at the next write', () => {
    const big: LadderRegistry = {};
    for (let i = 0; i < 40; i++) big[`ladder-${i}`] = { token: `t${i}`, at: (i * 7919) % 40 };
    localStorage.setItem(LADDER_REGISTRY_KEY, JSON.stringify(big));
    registerLadderWindow('ladder-new', 'tn', 1000);
    const kept = stored();
    expect(Object.keys(kept)).toHaveLength(32);
    expect(kept['ladder-new']).toEqual({ token: 'tn', at: 1000 });
    const ats = Object.values(kept).map((e) => e.at);
    expect(Math.min(...ats)).toBe(9);
  });

  it('counts an entry fresh for less than 4,000 ms', () => {
    registerLadderWindow('ladder-a', 't', 10_000);
    expect(findLadderWindow('t', dead, 13_999)).toBe('ladder-a');
    expect(findLadderWindow('t', dead, 14_000)).toBeUndefined();
    expect(findLadderWindow('t', (l) => l === 'ladder-a', 99_999)).toBe('ladder-a');
    pruneLadderRegistry(dead, 13_999);
    expect(stored()).toHaveProperty('ladder-a');
    pruneLadderRegistry(dead, 14_000);
    expect(stored()).toEqual({});
  });

  it('finds the newest entry of a token; on equal times the first stored', () => {
    writeLadderRegistry({
      'ladder-b': { token: 't', at: 5 },
      'ladder-a': { token: 't', at: 5 },
      'ladder-c': { token: 't', at: 3 },
      'ladder-d': { token: 'u', at: 9 },
    });
    const live = () => true;
    expect(findLadderWindow('t', live, 100_000)).toBe('ladder-b');
    expect(findLadderWindow('t', (l) => l !== 'ladder-b' && l !== 'ladder-a', 100_000)).toBe('ladder-c');
  });

  it('does not renew a label registered again for its token, and moves a label switched to another token', () => {
    registerLadderWindow('ladder-a', 'old', 1_000);
    registerLadderWindow('ladder-a', 'old', 3_000);
    expect(stored()).toEqual({ 'ladder-a': { token: 'old', at: 1_000 } });
    registerLadderWindow('ladder-a', 'new', 3_000);
    const live = (l: string) => l === 'ladder-a';
    expect(findLadderWindow('old', live, 3_000)).toBeUndefined();
    expect(findLadderWindow('new', live, 3_000)).toBe('ladder-a');
    registerLadderWindow('', 'x');
    registerLadderWindow('ladder-b', '');
    expect(Object.keys(stored())).toEqual(['ladder-a']);
  });
});

describe('window operations in the shell', () => {
  it('collapses to the title bar and restores the size it had, from inner size ÷ scale', async () => {
    const page = await freshPage();
    const shell = fakeShell({ scale: 2, inner: { width: 300, height: 640 } });
    await page.setCollapsed(true, 'Jogo');
    await page.setCollapsed(true, 'x'.repeat(200));
    await page.setCollapsed(true);
    await page.setCollapsed(false);
    expect(shell.named('shell:window.set_size')).toEqual([
      { width: 340, height: 42 },
      { width: 760, height: 42 },
      { width: 440, height: 42 },
      { width: 300, height: 640 },
    ]);
  });

  it('restores at least 300 high, and 440 × 820 when nothing was remembered', async () => {
    let page = await freshPage();
    let shell = fakeShell({ inner: { width: 500, height: 200 } });
    await page.setCollapsed(true, 'Jogo');
    await page.setCollapsed(false);
    expect(shell.named('shell:window.set_size').at(-1)).toEqual({ width: 500, height: 300 });
    page = await freshPage();
    shell = fakeShell({ inner: { width: 500, height: 80 } });
    await page.setCollapsed(true);
    await page.setCollapsed(false);
    expect(shell.named('shell:window.set_size').at(-1)).toEqual({ width: 440, height: 820 });
  });

  it('writes a failed collapse to the console', async () => {
    const page = await freshPage();
    fakeShell({ refuse: { 'shell:window.set_size': 'no window' } });
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await page.setCollapsed(true, 'Jogo');
    expect(error).toHaveBeenCalledWith('Falha ao redimensionar janela colapsada', 'no window');
  });

  it('swallows shell failures of the other operations', async () => {
    const page = await freshPage();
    const refuse = Object.fromEntries(
      ['set_title', 'set_min_size', 'set_always_on_top', 'minimize', 'close', 'outer_position'].map((n) => [
        `shell:window.${n}`,
        'refused',
      ]),
    );
    const shell = fakeShell({ refuse });
    const error = vi.spyOn(console, 'error');
    await page.setWindowTitle('Jogo — X');
    await page.setWindowMinWidth(120.4);
    await page.setWindowMinWidth(311.6);
    await page.pinWindow(true);
    await page.minimizeWindow();
    await page.closeWindow();
    expect(await page.nextWindowPosition()).toBeUndefined();
    expect(document.title).toBe('Jogo — X');
    expect(shell.named('shell:window.set_min_size')).toEqual([
      { width: 150, height: 40 },
      { width: 312, height: 40 },
    ]);
    expect(error).not.toHaveBeenCalled();
  });

  it('places the next window 8 logical pixels right of this one', async () => {
    const page = await freshPage();
    const shell = fakeShell({ scale: 2 });
    window.__velatrixShell!.invoke = async (name) => {
      shell.calls.push([name, {}]);
      if (name === 'shell:window.outer_position') return { x: 200, y: 100 };
      if (name === 'shell:window.outer_size') return { width: 600, height: 1700 };
      if (name === 'shell:window.scale_factor') return 2;
      return null;
    };
    expect(await page.nextWindowPosition()).toEqual({ x: 408, y: 50 });
  });

  it.each([
    ['primary press on the bar', 1, '<span id="t">Jogo</span>', true],
    ['secondary button', 2, '<span id="t">Jogo</span>', false],
    ['two buttons held', 3, '<span id="t">Jogo</span>', false],
    ['inside a button', 1, '<button><svg id="t"></svg></button>', false],
    ['a select', 1, '<select id="t"></select>', false],
    ['an input', 1, '<input id="t">', false],
    ['a link', 1, '<a href="#"><b id="t">x</b></a>', false],
  ])('dragWindow: %s', async (_, buttons, html, drags) => {
    const page = await freshPage();
    const shell = fakeShell();
    document.body.innerHTML = `<div class="gt-titlebar">${html}</div>`;
    page.dragWindow({ buttons, target: document.getElementById('t') });
    await vi.waitFor(() => expect(shell.named('shell:window.start_dragging')).toHaveLength(drags ? 1 : 0));
    await new Promise((r) => setTimeout(r, 0));
    expect(shell.named('shell:window.start_dragging')).toHaveLength(drags ? 1 : 0);
  });

  it('saves a resize to the session 400 ms after the last event, unless the window is collapsed', async () => {
    vi.useFakeTimers();
    const page = await freshPage();
    const shell = fakeShell({ scale: 2, inner: { width: 320, height: 700 } });
    const stop = page.persistWindowSize();
    await vi.advanceTimersByTimeAsync(0);
    shell.emit('shell:window.resized', { width: 640, height: 1400 });
    await vi.advanceTimersByTimeAsync(399);
    shell.emit('shell:window.resized', { width: 640, height: 1400 });
    await vi.advanceTimersByTimeAsync(399);
    expect(localStorage.getItem(LADDER_SESSION_KEY)).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(page.readLadderSession()).toMatchObject({ width: 320, height: 700 });

    shell.state.inner = { width: 340, height: 42 };
    shell.emit('shell:window.resized', { width: 680, height: 84 });
    await vi.advanceTimersByTimeAsync(400);
    expect(page.readLadderSession()).toMatchObject({ width: 320, height: 700 });

    shell.state.inner = { width: 400, height: 500 };
    shell.emit('shell:window.resized', {});
    stop();
    await vi.advanceTimersByTimeAsync(1000);
    shell.emit('shell:window.resized', {});
    await vi.advanceTimersByTimeAsync(1000);
    expect(page.readLadderSession()).toMatchObject({ width: 320, height: 700 });
  });

  it('does nothing outside the shell', async () => {
    const page = await freshPage();
    const stop = page.persistWindowSize();
    expect(stop).toBeTypeOf('function');
    stop();
    await page.setCollapsed(true, 'x');
    await page.setWindowTitle('Só o documento');
    expect(document.title).toBe('Só o documento');
  });
});

describe('opening ladder windows in the shell', () => {
  it('registers before creating, with the session size and a frameless window', async () => {
    const page = await freshPage();
    localStorage.setItem(LADDER_SESSION_KEY, JSON.stringify({ width: 333, height: 777 }));
    const shell = fakeShell();
    await page.openLadderTarget({ tokenId: 'tok', title: 'A — B · Sim' }, { x: 10.6, y: 20.2 });
    const [options] = shell.named('shell:window.create');
    expect(options).toEqual({
      label: expect.stringMatching(/^ladder-/),
      url: '/ladder?token=tok&popup=true&title=A+%E2%80%94+B+%C2%B7+Sim',
      title: 'A — B · Sim',
      width: 333,
      height: 777,
      minWidth: 150,
      minHeight: 40,
      resizable: true,
      decorations: false,
      x: 11,
      y: 20,
    });
    expect(readLadderRegistry()[options.label as string]?.token).toBe('tok');
  });

  it.each([
    ['no position', undefined],
    ['only x', { x: 5 } as { x: number; y: number }],
    ['y not a number', { x: 5, y: NaN }],
  ])('leaves x and y out with %s, and names an untitled window', async (_, position) => {
    const page = await freshPage();
    const shell = fakeShell();
    await page.openLadderTarget({ tokenId: 'tok', title: '' }, position);
    const [options] = shell.named('shell:window.create');
    expect(options).not.toHaveProperty('x');
    expect(options).not.toHaveProperty('y');
    expect(options.title).toBe('Velatrix — Ladder');
  });

  it('asks for the overlay title bar and native frame on macOS', async () => {
    const page = await freshPage();
    vi.spyOn(navigator, 'platform', 'get').mockReturnValue('MacIntel');
    const shell = fakeShell();
    expect(page.needsCustomChrome()).toBe(false);
    await page.openLadderWindow('/ladder?token=t', 't', { title: 'T' });
    expect(shell.named('shell:window.create')[0]).toMatchObject({
      decorations: true,
      titleBarStyle: 'overlay',
      hiddenTitle: true,
    });
  });

  it('focuses the open window of a token and creates nothing; a fresh entry alone opens nothing either', async () => {
    const page = await freshPage();
    const shell = fakeShell({ open: ['main', 'ladder-x'] });
    writeLadderRegistry({ 'ladder-x': { token: 'tok', at: 1 } });
    await page.openLadderWindow('/ladder?token=tok', 'tok');
    expect(shell.named('shell:window.set_focus')).toEqual([{ label: 'ladder-x' }]);
    await page.openLadderWindow('/ladder?token=other', 'other');
    await page.openLadderWindow('/ladder?token=other', 'other');
    expect(shell.named('shell:window.create')).toHaveLength(1);
    expect(shell.named('shell:window.set_focus')).toHaveLength(1);
  });

  it('prunes dead stale entries and opens anew for them', async () => {
    const page = await freshPage();
    const shell = fakeShell();
    writeLadderRegistry({ 'ladder-gone': { token: 'tok', at: 1 }, 'ladder-other': { token: 'u', at: 2 } });
    await page.openLadderWindow('/ladder?token=tok', 'tok');
    expect(shell.named('shell:window.create')).toHaveLength(1);
    expect(Object.keys(readLadderRegistry())).toEqual([shell.named('shell:window.create')[0].label]);
  });

  it('writes a refused creation to the console once and keeps its entry', async () => {
    const page = await freshPage();
    const shell = fakeShell({ refuse: { 'shell:window.create': 'web view failed' } });
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await page.openLadderWindow('/ladder?token=tok', 'tok');
    const label = shell.named('shell:window.create')[0].label as string;
    shell.emit('shell:window.create_failed', { label, error: 'web view failed' });
    expect(error).toHaveBeenCalledTimes(1);
    expect(error).toHaveBeenCalledWith('Falha ao abrir janela da ladder', 'web view failed');
    expect(readLadderRegistry()[label]?.token).toBe('tok');
  });

  it('writes a failure the shell reports only by its event, while the creation is unanswered', async () => {
    const page = await freshPage();
    const shell = fakeShell();
    const answer = window.__velatrixShell!.invoke;
    window.__velatrixShell!.invoke = (name, args) => {
      if (name !== 'shell:window.create') return answer(name, args);
      shell.calls.push([name, args ?? {}]);
      return new Promise(() => {});
    };
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    void page.openLadderWindow('/ladder?token=tok', 'tok');
    await vi.waitFor(() => expect(shell.named('shell:window.create')).toHaveLength(1));
    const label = shell.named('shell:window.create')[0].label as string;
    shell.emit('shell:window.create_failed', { label: 'ladder-not-mine', error: 'x' });
    shell.emit('shell:window.create_failed', { label, error: 'gone' });
    shell.emit('shell:window.create_failed', { label, error: 'gone' });
    expect(error.mock.calls).toEqual([['Falha ao abrir janela da ladder', 'gone']]);
  });

  it('forgets the label of a window once it opened', async () => {
    const page = await freshPage();
    const shell = fakeShell();
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await page.openLadderWindow('/ladder?token=tok', 'tok');
    const label = shell.named('shell:window.create')[0].label as string;
    // The window is open: a failure event for its label is no longer this page's to report.
    shell.emit('shell:window.create_failed', { label, error: 'late' });
    expect(error).not.toHaveBeenCalled();
  });

  it('ends quietly when the window list fails', async () => {
    const page = await freshPage();
    const shell = fakeShell({ refuse: { 'shell:window.list': 'no' } });
    await page.openLadderWindow('/ladder?token=tok', 'tok');
    expect(shell.named('shell:window.create')).toHaveLength(0);
  });

  it('opens nothing for a target without a token', async () => {
    const page = await freshPage();
    const shell = fakeShell();
    await page.openLadderTarget({ tokenId: '', title: 'x' });
    const assign = vi.fn();
    vi.spyOn(window, 'location', 'get').mockReturnValue({ ...window.location, assign });
    page.switchLadderHere({ tokenId: '', title: 'x' });
    expect(shell.calls).toEqual([]);
    expect(assign).not.toHaveBeenCalled();
  });

  it('remembers the token of this ladder window, and switching registers the new token before loading it', async () => {
    const page = await freshPage();
    const shell = fakeShell();
    Object.defineProperty(window.__velatrixShell!, 'label', { value: 'ladder-me' });
    page.rememberLadderTokenSync('early');
    expect(readLadderRegistry()).toEqual({});
    await page.rememberLadderToken('old');
    expect(readLadderRegistry()['ladder-me']?.token).toBe('old');
    const assign = vi.fn();
    vi.spyOn(window, 'location', 'get').mockReturnValue({ ...window.location, assign });
    page.switchLadderHere({ tokenId: 'new', title: 'Novo' });
    expect(readLadderRegistry()['ladder-me']?.token).toBe('new');
    expect(assign).toHaveBeenCalledWith('/ladder?token=new&popup=true&title=Novo');
    expect(shell.calls.map(([n]) => n)).toEqual([]);
  });
});
