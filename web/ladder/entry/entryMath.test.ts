import { TEXTS_EN, TEXTS_PT } from '@app/texts';
import { newGhostClick, pruneGhostClicks, removeGhostClick, setGhostSize, ghostClicksByPrice } from './ghostClicks';
import { isDisproportionate, liquidityAt } from '@ladder/send/liquidity';
import { checkOrderMinimum, minimumText } from '@ladder/send/minimum';
import { isDustNetting, splitNetting } from './netting';
import {
  balanceRefusalBreakdown,
  balanceRefusalToast,
  crossRefusalText,
  duplicateRefusalText,
  isTickError,
  minimumRefusalText,
} from '@ladder/send/refusals';
import { freshTickSize, resnapToTick, tickChanged } from '@ladder/send/tick';

const pt = TEXTS_PT.ladder.avisos;
const en = TEXTS_EN.ladder.avisos;

describe('splitNetting', () => {
  it.each([
    // requested, oppositeHeld, oppositeFree, sameSideHeld → abater, jaHedgeado, abrir, entradaPura
    ['20 free of the other side', [10, 20, 20, 0], [10, 0, 0, 0]],
    ['20 of the other side, all resting in a sell', [10, 20, 0, 0], [0, 10, 10, 0]],
    ['20 of each side', [10, 20, 20, 20], [0, 0, 10, 10]],
    ['3 free of the other side', [10, 3, 3, 0], [3, 0, 7, 0]],
    ['13 of the other side, 10 resting', [6, 13, 3, 0], [3, 3, 3, 0]],
    ['nothing held', [10, 0, 0, 0], [0, 0, 10, 0]],
    ['free bounded by the holding', [10, 4, 9, 0], [4, 0, 6, 0]],
    ['negative and non-finite inputs as 0', [10, -5, NaN, -1], [0, 0, 10, 0]],
  ])('%s', (_name, [i, a, o, x], [abater, jaHedgeado, abrir, entradaPura]) => {
    expect(splitNetting(i, a, o, x)).toEqual({ abater, jaHedgeado, abrir, entradaPura });
  });

  it('dust is a sale under the minimum while the buy part can go alone', () => {
    expect([
      isDustNetting(3, 5, true),
      isDustNetting(3, 5, false),
      isDustNetting(5, 5, true),
      isDustNetting(0.005, 5, true),
    ]).toEqual([true, false, false, false]);
  });
});

describe('checkOrderMinimum', () => {
  it.each([
    [5, 0.2, true, null, 5],
    [4.99, 0.5, false, 'cotas', 5],
    [4, 0.5, false, 'cotas', 5],
    [6, 0.1, false, 'usd', 10],
    [14.29, 0.07, true, null, 14.29],
    [6.67, 0.15, true, null, 6.67],
    [NaN, 0.5, false, 'cotas', 5],
    [10, 0, false, 'usd', 5],
  ])('%s shares at %s', (shares, price, ok, barrouPor, cotasNecessarias) => {
    const c = checkOrderMinimum(shares, price);
    expect({ ok: c.ok, barrouPor: c.barrouPor, cotasNecessarias: c.cotasNecessarias }).toEqual({
      ok,
      barrouPor,
      cotasNecessarias,
    });
  });

  it('names the minimum that barred', () => {
    expect(minimumText(checkOrderMinimum(4, 0.5), pt)).toBe('mínimo de 5 cotas');
    expect(minimumText(checkOrderMinimum(6, 0.1), pt)).toBe('mínimo de $1');
  });
});

describe('liquidityAt', () => {
  const bids = new Map([
    [0.5, 100],
    [0.49, 50],
  ]);
  const asks = new Map([
    [0.51, 30],
    [0.52, 40],
    [0.53, 60],
  ]);
  it.each([
    ['back at 0.52 queues on the bids and matches the asks up to 0.52', 0.52, 'back', { naFila: 0, paraCasar: 70, niveis: 2 }],
    ['back at 0.50 joins the bid queue', 0.5, 'back', { naFila: 100, paraCasar: 0, niveis: 0 }],
    ['lay at 0.49 matches the bids from 0.49 up', 0.49, 'lay', { naFila: 0, paraCasar: 150, niveis: 2 }],
    ['lay at 0.52 joins the ask queue', 0.52, 'lay', { naFila: 40, paraCasar: 0, niveis: 0 }],
  ] as const)('%s', (_n, p, side, want) => {
    expect(liquidityAt(bids, asks, p, side)).toEqual(want);
  });
  it('flags a size over three times what matches', () => {
    expect([isDisproportionate(31, 10), isDisproportionate(30, 10), isDisproportionate(1, 0)]).toEqual([true, false, true]);
  });
});

describe('ghost clicks', () => {
  it('are added, sized, grouped per row, pruned after 20 s and removed', () => {
    const a = newGhostClick(0.5, 'back', 1_000);
    const b = newGhostClick(0.5, 'lay', 5_000);
    const c = newGhostClick(0.51, 'back', 5_000);
    expect(b.id).toBeGreaterThan(a.id);
    let list = setGhostSize(setGhostSize([a, b, c], a.id, 10), c.id, 4);
    expect(ghostClicksByPrice(list, (p) => p).get(0.5)).toEqual({ back: 10, lay: 0, cliquesBack: 1, cliquesLay: 1 });
    list = pruneGhostClicks(list, 21_001);
    expect(list.map((g) => g.id)).toEqual([b.id, c.id]);
    expect(removeGhostClick(list, b.id).map((g) => g.id)).toEqual([c.id]);
  });
});

describe('refusal texts', () => {
  it.each([
    ['invalid price (0.537), min tick: 0.01', true],
    ['INVALID_TICK', true],
    ['order breaks minimum_tick', true],
    ['tick size mismatch', true],
    ['the price is not valid', true],
    ['not enough balance', false],
    ['invalid signature', false],
  ])('%s is a tick refusal: %s', (text, want) => {
    expect(isTickError(text)).toBe(want);
  });

  it('reads the minimum, duplicate and cross refusals', () => {
    expect(minimumRefusalText('Size (3) lower than the minimum: 5', false, pt)).toBe(pt.recusaCompra('de 3 cotas ', 5));
    expect(minimumRefusalText('order is lower than the minimum', true, pt)).toBe(pt.recusaVenda('', 5));
    expect(minimumRefusalText('invalid price', false, pt)).toBeNull();
    expect(duplicateRefusalText('Duplicated order', pt)).toBe(pt.ordemDuplicada);
    expect(duplicateRefusalText('fine', pt)).toBeNull();
    expect(crossRefusalText('order crosses the book', pt)).toBe(pt.recusaCruzamento);
    expect(crossRefusalText('fine', pt)).toBeNull();
  });

  it.each([
    [
      'order amount with its fee estimate',
      'not enough balance / allowance: balance: 2000000, sum of active orders: 500000, order amount: 3000000, fee estimate: 100000',
      { saldo: 2, emOrdens: 0.5, pedido: 3.1, falta: 1.6 },
    ],
    [
      'order amount including the fee',
      'balance is not enough -> balance: 1000000, order amount (inc. fees): 2500000, fee estimate: 900000',
      { saldo: 1, emOrdens: 0, pedido: 2.5, falta: 1.5 },
    ],
    ['no order amount', 'not enough balance: balance: 1000000', { saldo: 1, emOrdens: 0, pedido: null, falta: null }],
    ['covered', 'not enough balance: balance: 9000000, order amount: 1000000', { saldo: 9, emOrdens: 0, pedido: 1, falta: 0 }],
  ])('balance breakdown: %s', (_n, text, want) => {
    const b = balanceRefusalBreakdown(text)!;
    expect({ ...b, pedido: b.pedido && +b.pedido.toFixed(6), falta: b.falta && +b.falta.toFixed(6) }).toEqual(want);
  });

  it('has no breakdown without "balance:"', () => {
    expect(balanceRefusalBreakdown('not enough balance')).toBeNull();
    expect(balanceRefusalToast('not enough balance', undefined, pt)).toBeNull();
  });

  it('words the balance notification', () => {
    const short =
      'not enough balance: balance: 2000000, sum of active orders: 500000, order amount: 3000000, fee estimate: 100000';
    expect(balanceRefusalToast(short, undefined, pt)).toEqual({
      titulo: 'Saldo insuficiente',
      texto: `${pt.saldo.faltam(1.6)} · ${pt.saldo.reservado(0.5)}`,
      falta: expect.closeTo(1.6, 9),
    });
    expect(balanceRefusalToast(short, { cotas: 12, vendas: 2 }, en)?.titulo).toBe(en.saldo.tituloSaida);
    expect(balanceRefusalToast(short, { cotas: 12, vendas: 2 }, pt)?.texto).toBe(
      `${pt.saldo.faltam(1.6)} · ${pt.saldo.presas(12, 2)}`,
    );
    expect(balanceRefusalToast('not enough balance: balance: 5', undefined, pt)?.texto).toBe(pt.saldo.insuficiente);
  });
});

describe('tick', () => {
  it.each([
    [0.537, 0.01, 'BUY', 0.53],
    [0.533, 0.01, 'SELL', 0.54],
    [0.537, 0.005, 'BUY', 0.535],
    [0.535, 0.005, 'BUY', 0.535],
    [0.5025, 0.0025, 'BUY', 0.5025],
    [0.5025, 0.0025, 'SELL', 0.5025],
    [0.53, 0.01, 'SELL', 0.53],
    [0.4, 0.001, 'BUY', 0.4],
    [0.537, 0.1, 'BUY', 0.5],
    [0.005, 0.01, 'BUY', null],
    [0.995, 0.01, 'SELL', null],
    [0, 0.01, 'BUY', null],
    [1, 0.01, 'SELL', null],
    [0.5, 0.003, 'BUY', null],
  ] as const)('re-snaps %s on tick %s for a %s to %s', (price, tick, side, want) => {
    expect(resnapToTick(price, tick, side)).toBe(want);
  });

  it('notices a changed tick only inside (0, 1)', () => {
    expect([tickChanged(0.01, 0.001), tickChanged(0.01, 0.01 + 1e-12), tickChanged(0.01, null), tickChanged(0.01, 1)]).toEqual([
      true,
      false,
      false,
      false,
    ]);
  });

  it('reads the tick of a fresh snapshot, none on a failure or an odd value', async () => {
    const snap = vi.fn(async () => ({ tick_size: '0.001' }));
    expect(await freshTickSize('T', snap)).toBe(0.001);
    expect(snap).toHaveBeenCalledWith('T', true);
    expect(await freshTickSize('T', async () => ({ tick_size: '1' }))).toBeNull();
    expect(await freshTickSize('T', async () => Promise.reject(new Error('x')))).toBeNull();
  });
});
