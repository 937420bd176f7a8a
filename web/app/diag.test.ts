type Diag = typeof import('./diag');

const T0 = Date.UTC(2026, 10, 3, 14, 5, 9, 123);

// Each test is a fresh window: the log starts when the module loads.
async function freshDiag(): Promise<Diag & { log: (tag: string, data?: unknown) => void; at: (ms: number) => void }> {
  vi.useFakeTimers({ now: T0 });
  vi.resetModules();
  const diag = await import('./diag');
  return {
    ...diag,
    log: diag.logDiag as (tag: string, data?: unknown) => void,
    at: (ms: number) => vi.setSystemTime(T0 + ms),
  };
}

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('the dump', () => {
  it('reads as the golden text for a fixed session', async () => {
    const { log, at, setDiagLabel, buildDiagnosticsDump } = await freshDiag();
    setDiagLabel('  0xabc…1234 · apelido  ');
    const later = { n: 1 };
    const cycle: Record<string, unknown> = {};
    cycle.self = cycle;
    at(153);
    log('book.snapshot', { token: '…123456', bids: 3 });
    at(154);
    log('zero', 0);
    log('vazio', '');
    log('falso', false);
    log('nulo', null);
    log('nan', NaN);
    log('sem');
    log('objeto.vazio', {});
    log('lista', [1, 'a']);
    log('texto', 'ok');
    log('mudou', later);
    log('ciclo', cycle);
    log('bigint', { n: 10n });
    log('funcao', () => 1);
    at(12_345_678);
    log('tarde', true);
    later.n = 2;

    expect(buildDiagnosticsDump({ versao: '0.1.26', janela: 'ladder-x' }).split('\n')).toEqual([
      '# diagnóstico da ladder · build book-por-janela-2026-11-01 · v0.1.26 · 0xabc…1234 · apelido',
      '# 2026-11-03T14:05:09.123Z (t=0) · 15 eventos',
      '# {"versao":"0.1.26","janela":"ladder-x"}',
      '    153ms book.snapshot {"token":"…123456","bids":3}',
      '    154ms zero',
      '    154ms vazio',
      '    154ms falso',
      '    154ms nulo',
      '    154ms nan',
      '    154ms sem',
      '    154ms objeto.vazio {}',
      '    154ms lista [1,"a"]',
      '    154ms texto "ok"',
      '    154ms mudou {"n":2}',
      '    154ms ciclo <não serializável>',
      '    154ms bigint <não serializável>',
      '    154ms funcao <não serializável>',
      '12345678ms tarde true',
    ]);
  });

  it('has a two-line header without a meta record, and leaves out an empty version and label', async () => {
    const { buildDiagnosticsDump } = await freshDiag();
    expect(buildDiagnosticsDump()).toBe(
      '# diagnóstico da ladder · build book-por-janela-2026-11-01\n# 2026-11-03T14:05:09.123Z (t=0) · 0 eventos',
    );
    expect(buildDiagnosticsDump({ versao: '' }).split('\n')[0]).toBe(
      '# diagnóstico da ladder · build book-por-janela-2026-11-01',
    );
  });

  it('keeps the last 400 entries once the ring has wrapped', async () => {
    const { log, at, buildDiagnosticsDump } = await freshDiag();
    for (let i = 0; i < 401; i++) {
      at(i);
      log('n', i);
    }
    const lines = buildDiagnosticsDump().split('\n');
    expect(lines[1]).toBe('# 2026-11-03T14:05:09.123Z (t=0) · 400 eventos');
    expect(lines).toHaveLength(402);
    expect(lines[2]).toBe('      1ms n 1');
    expect(lines[401]).toBe('    400ms n 400');
  });
});

describe('setDiagLabel', () => {
  it.each([
    ['  nick  ', 'nick'],
    ['a'.repeat(40), 'a'.repeat(32)],
    [null, ''],
    [undefined, ''],
    [12345, '12345'],
    ['😀'.repeat(33), '😀'.repeat(32)],
  ])('%j becomes %j', async (value, shown) => {
    const { setDiagLabel, buildDiagnosticsDump } = await freshDiag();
    setDiagLabel('previous');
    setDiagLabel(value);
    const first = buildDiagnosticsDump().split('\n')[0];
    expect(first).toBe(`# diagnóstico da ladder · build book-por-janela-2026-11-01${shown ? ` · ${shown}` : ''}`);
  });
});

describe('cutting ids and texts', () => {
  it.each([
    ['0x1234567890abcdef', 'abcdef'],
    ['123', '123'],
    [98765432101234567890n, '567890'],
    [null, ''],
  ])('cutId(%s) is %s', async (id, cut) => {
    const { cutId } = await freshDiag();
    expect(cutId(id)).toBe(cut);
  });

  it('cutText keeps the first characters up to the stated length', async () => {
    const { cutText } = await freshDiag();
    expect(cutText('x'.repeat(250), 200)).toHaveLength(200);
    expect(cutText('curto', 60)).toBe('curto');
    expect(cutText(undefined, 60)).toBe('');
    expect(cutText(new Error('falhou'), 80)).toBe('Error: falhou');
  });
});

describe('copyDiagnostics', () => {
  it('uses the asynchronous clipboard first', async () => {
    const { log, copyDiagnostics, buildDiagnosticsDump } = await freshDiag();
    log('a.b', { x: 1 });
    const writeText = vi.fn().mockResolvedValue(undefined);
    vi.stubGlobal('navigator', { clipboard: { writeText } });
    expect(await copyDiagnostics({ versao: '1' })).toBe(true);
    expect(writeText).toHaveBeenCalledWith(buildDiagnosticsDump({ versao: '1' }));
  });

  it('falls back to the copy command, removing its text area afterwards', async () => {
    const { copyDiagnostics } = await freshDiag();
    vi.stubGlobal('navigator', { clipboard: { writeText: vi.fn().mockRejectedValue(new Error('denied')) } });
    let copied = '';
    document.execCommand = vi.fn(() => {
      copied = (document.activeElement as HTMLTextAreaElement | null)?.value ?? document.querySelector('textarea')!.value;
      return true;
    });
    expect(await copyDiagnostics()).toBe(true);
    expect(copied).toContain('# diagnóstico da ladder');
    expect(document.querySelector('textarea')).toBeNull();
  });

  it('writes the dump to the console and answers false when nothing can copy', async () => {
    const { copyDiagnostics, buildDiagnosticsDump } = await freshDiag();
    vi.stubGlobal('navigator', {});
    document.execCommand = vi.fn(() => false);
    const consoleLog = vi.spyOn(console, 'log').mockImplementation(() => {});
    expect(await copyDiagnostics()).toBe(false);
    expect(consoleLog).toHaveBeenCalledWith(buildDiagnosticsDump());
    consoleLog.mockRestore();
  });
});

describe('probeFeeFields', () => {
  it('logs the fields and the fee-like ones once per tag', async () => {
    const { probeFeeFields, buildDiagnosticsDump } = await freshDiag();
    const answer = { id: 'x', makerRebate: 0, fee_rate_bps: '20', feeSchedule: { a: 1 }, taxa: null, comm: null };
    probeFeeFields('rest.vps.campos', answer);
    probeFeeFields('rest.vps.campos', { fee: 1 });
    probeFeeFields('rest.activity.campos', 'not a record');
    const lines = buildDiagnosticsDump().split('\n').slice(2);
    expect(lines).toEqual([
      '      0ms rest.vps.campos {"campos":["id","makerRebate","fee_rate_bps","feeSchedule","taxa","comm"],' +
        '"taxa":{"makerRebate":0,"fee_rate_bps":"20","taxa":null,"comm":null},"achou":true}',
    ]);
  });

  it('adds the named member, or the first element of a named list', async () => {
    const { probeFeeFields, buildDiagnosticsDump } = await freshDiag();
    probeFeeFields('ws.trade.campos', { price: '0.5', maker_orders: [{ fee_rate_bps: '0', order_id: 'o' }] }, 'maker_orders');
    probeFeeFields('rest.vps.fill.campos', { price: 1, fill: 'text' }, 'fill');
    const [trade, fill] = buildDiagnosticsDump().split('\n').slice(2);
    expect(trade).toBe(
      '      0ms ws.trade.campos {"campos":["price","maker_orders"],"taxa":{},"achou":false,' +
        '"maker_orders":{"campos":["fee_rate_bps","order_id"],"taxa":{"fee_rate_bps":"0"}}}',
    );
    expect(fill).toBe('      0ms rest.vps.fill.campos {"campos":["price","fill"],"taxa":{},"achou":false}');
  });
});

it('refuses a tag nobody declared', async () => {
  const { logDiag } = await freshDiag();
  // @ts-expect-error a misspelt tag does not compile
  logDiag('rest.vps.campoz');
  logDiag('rest.vps.campos');
});
