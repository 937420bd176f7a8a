import { act, fireEvent, render, screen, within } from '@testing-library/react';
import type { PendingUpdate } from '../shellBridge';
import {
  checkForUpdate,
  countLadderWindows,
  downloadUpdate,
  installUpdateAndRelaunch,
  resetUpdateClient,
  type UpdateProgress,
} from './client';
import { UpdateButton, resetUpdateButton } from './UpdateButton';

type Emit = (event: string, payload: unknown) => void;
type Handler = (args: Record<string, unknown>, emit: Emit) => unknown;

/** A fake shell: answers per service name, records calls, delivers events to listeners. */
function fakeShell(handlers: Record<string, Handler>) {
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  const listeners = new Map<string, Set<(p: unknown) => void>>();
  const emit = (event: string, payload: unknown) => {
    for (const h of [...(listeners.get(event) ?? [])]) h(payload);
  };
  window.__velatrixShell = {
    label: 'main',
    invoke: async (name, args = {}) => {
      calls.push({ name, args });
      const h = handlers[name];
      if (!h) throw `Command ${name} not found`;
      return h(args, emit);
    },
    listen: (event, handler) => {
      let set = listeners.get(event);
      if (!set) listeners.set(event, (set = new Set()));
      set.add(handler);
      return () => void set.delete(handler);
    },
  };
  return { calls, emit, named: (n: string) => calls.filter((c) => c.name === n) };
}

const offer = (version: string, rid = 1, body: string | null = '  Notas\nsegunda linha  '): PendingUpdate => ({
  version,
  currentVersion: '0.1.26',
  date: '2026-12-16T10:00:00Z',
  body,
  rawJson: {},
  rid,
});

const download = (events: Record<string, unknown>[], refusal?: string): Handler => {
  return (args, emit) => {
    for (const e of events) emit('shell:updater.download', { rid: args.rid, ...e });
    if (refusal) throw refusal;
    return null;
  };
};

beforeEach(() => {
  resetUpdateClient();
  resetUpdateButton();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

afterEach(() => {
  delete window.__velatrixShell;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the update client', () => {
  it('answers from memory within six hours, asks again when forced, and releases the previous offer', async () => {
    let rid = 0;
    const shell = fakeShell({ 'shell:updater.check': () => offer('0.1.27', ++rid), 'shell:resources.close': () => null });
    expect(await checkForUpdate()).toEqual({ version: '0.1.27', notes: 'Notas\nsegunda linha', date: '2026-12-16T10:00:00Z' });
    await checkForUpdate();
    expect(shell.named('shell:updater.check')).toHaveLength(1);
    await checkForUpdate(true);
    expect(shell.named('shell:updater.check')).toHaveLength(2);
    expect(shell.named('shell:resources.close').map((c) => c.args)).toEqual([{ rid: 1 }]);
  });

  it('a failed check is retried at the next call and warns on the console', async () => {
    let fail = true;
    const shell = fakeShell({
      'shell:updater.check': () => {
        if (fail) throw 'feed down';
        return null;
      },
    });
    expect(await checkForUpdate()).toBeNull();
    expect(console.warn).toHaveBeenCalledWith('[updater] checagem falhou (ignorado):', 'feed down');
    fail = false;
    expect(await checkForUpdate()).toBeNull();
    expect(shell.named('shell:updater.check')).toHaveLength(2);
  });

  it('progress without a length ends with the total equal to the bytes received', async () => {
    const events = [
      { event: 'started', contentLength: 0 },
      { event: 'progress', chunkLength: 300 },
      { event: 'progress', chunkLength: 200 },
      { event: 'finished' },
    ];
    const shell = fakeShell({
      'shell:updater.check': () => offer('0.1.27', 7),
      'shell:updater.download': (args, emit) => {
        // another download's events are not this one's
        emit('shell:updater.download', { rid: 99, event: 'progress', chunkLength: 5 });
        return download(events)(args, emit);
      },
    });
    await checkForUpdate();
    const seen: UpdateProgress[] = [];
    await downloadUpdate((p) => seen.push(p));
    expect(seen).toEqual([
      { baixado: 0, total: 0 },
      { baixado: 300, total: 0 },
      { baixado: 500, total: 0 },
      { baixado: 500, total: 500 },
    ]);
    expect(shell.named('shell:updater.download').map((c) => c.args)).toEqual([{ rid: 7 }]);
  });

  it('download and install with nothing pending fail with the pending text; outside the shell nothing happens', async () => {
    fakeShell({ 'shell:updater.check': () => null });
    await checkForUpdate();
    await expect(downloadUpdate()).rejects.toThrow('Nenhuma atualização pendente.');
    await expect(installUpdateAndRelaunch()).rejects.toThrow('Nenhuma atualização pendente.');
    delete window.__velatrixShell;
    expect(await checkForUpdate(true)).toBeNull();
    expect(await countLadderWindows()).toBe(0);
  });

  it('installs then restarts, and counts ladder windows', async () => {
    const shell = fakeShell({
      'shell:updater.check': () => offer('0.1.27'),
      'shell:updater.install': () => null,
      'shell:process.restart': () => null,
      'shell:window.list': () => ['main', 'ladder-a', 'ladder-b', 'other'],
    });
    await checkForUpdate();
    await installUpdateAndRelaunch();
    expect(shell.calls.map((c) => c.name).slice(1)).toEqual(['shell:updater.install', 'shell:process.restart']);
    expect(await countLadderWindows()).toBe(2);
  });
});

describe('the update button', () => {
  const start = async (handlers: Record<string, Handler>, ordensAbertas = 0) => {
    const shell = fakeShell(handlers);
    render(<UpdateButton variant="classic" ordensAbertas={ordensAbertas} />);
    await act(async () => {});
    return shell;
  };

  it('stays hidden for a feed at the running version', async () => {
    await start({ 'shell:updater.check': () => null });
    expect(screen.queryByTestId('update-button')).toBeNull();
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  type Case = {
    name: string;
    events: Record<string, unknown>[];
    refusal?: string;
    orders: number;
    ladders: string[];
    shows: (dialog: HTMLElement) => void;
  };
  const cases: Case[] = [
    {
      name: 'a download without a length, no orders nor ladders',
      events: [{ event: 'started', contentLength: 0 }, { event: 'progress', chunkLength: 3 * 1_048_576 }, { event: 'finished' }],
      orders: 0,
      ladders: ['main'],
      shows: (d) => {
        expect(within(d).queryByTestId('update-warning')).toBeNull();
        expect(within(d).getByRole('button', { name: 'Reiniciar agora' }).className).not.toMatch(/destructive/);
      },
    },
    {
      name: '3 working orders and 1 ladder',
      events: [{ event: 'started', contentLength: 10 }, { event: 'progress', chunkLength: 10 }, { event: 'finished' }],
      orders: 3,
      ladders: ['main', 'ladder-x'],
      shows: (d) => {
        expect(within(d).getByTestId('update-warning').textContent).toContain(
          '3 ordens em aberto e 1 ladder aberta. As ordens permanecem na corretora.',
        );
        expect(within(d).getByText('Reiniciar fecha todas as janelas.')).toBeTruthy();
        expect(within(d).getByRole('button', { name: 'Reiniciar agora' }).className).toMatch(/destructive/);
      },
    },
    {
      name: 'a signature that does not match',
      events: [{ event: 'started', contentLength: 1 }, { event: 'progress', chunkLength: 1 }, { event: 'finished' }],
      refusal: "the package's signature does not match its contents",
      orders: 0,
      ladders: [],
      shows: (d) => {
        expect(within(d).getByTestId('update-error').textContent).toBe(
          "Falha ao atualizar.the package's signature does not match its contents",
        );
        expect(within(d).getByRole('button', { name: 'Tentar de novo' })).toBeTruthy();
      },
    },
  ];

  it.each(cases)('$name', async ({ events, refusal, orders, ladders, shows }) => {
    await start(
      {
        'shell:updater.check': () => offer('0.1.27'),
        'shell:updater.download': download(events, refusal),
        'shell:window.list': () => ladders,
      },
      orders,
    );
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByText('Atualizar para a versão 0.1.27?')).toBeTruthy();
    expect(within(dialog).getByText(/Notas/).className).toMatch(/whitespace-pre-line/);
    await act(async () => fireEvent.click(within(dialog).getByRole('button', { name: 'Baixar atualização' })));
    shows(screen.getByRole('dialog'));
  });

  it('shows the bar full with only the received megabytes while no total is known, and ignores escape', async () => {
    let finish!: () => void;
    await start({
      'shell:updater.check': () => offer('0.1.27'),
      'shell:updater.download': (args, emit) => {
        emit('shell:updater.download', { rid: args.rid, event: 'started', contentLength: 0 });
        emit('shell:updater.download', { rid: args.rid, event: 'progress', chunkLength: 1_572_864 });
        return new Promise((resolve) => (finish = () => resolve(null)));
      },
      'shell:window.list': () => [],
    });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Baixar atualização' })));
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByText('Baixando… 1.5 MB')).toBeTruthy();
    expect(within(dialog).getByTestId('update-progress').style.width).toBe('100%');
    expect(within(dialog).getByRole('button', { name: 'Baixando…' })).toHaveProperty('disabled', true);
    fireEvent.keyDown(dialog, { key: 'Escape' });
    expect(screen.getByRole('dialog')).toBeTruthy();
    await act(async () => finish());
    expect(screen.getByRole('button', { name: 'Depois' })).toBeTruthy();
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('opens by itself once per page; the button reopens it', async () => {
    await start({ 'shell:updater.check': () => offer('0.1.27') });
    fireEvent.click(screen.getByRole('button', { name: 'Agora não' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    resetUpdateClient();
    render(<UpdateButton variant="classic" ordensAbertas={0} />);
    await act(async () => {});
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(screen.getAllByTestId('update-button')[0]);
    expect(screen.getByRole('dialog')).toBeTruthy();
  });
});
