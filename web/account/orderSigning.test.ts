import { afterEach, describe, expect, it, vi } from 'vitest';
import { createWalletClient, http, recoverTypedDataAddress, type Hex } from 'viem';
import { privateKeyToAccount } from 'viem/accounts';
import { polygon } from 'viem/chains';
import { OrderBuilder, Side } from '@polymarket/clob-client-v2';
import { funderCandidates } from './funders';
import { buildSignedOrder, checkSignedPrice, orderDomain, orderTokenField, ORDER_FIELDS } from './orderSigning';
import { orderAmounts, TICK_SIZES } from './orderAmounts';
import type { OrderSide, SigningContext } from './signingTypes';

vi.mock('@app/diag', async (original) => ({ ...(await original<typeof import('@app/diag')>()), logDiag: vi.fn() }));
import { logDiag } from '@app/diag';

// Fresh module graphs (and the EVM library) load slowly on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

const DEV_KEY = '0xac0974bec39a17e36ba4a6b4d238ff944bacb478cbed5efcae784d7bf4f2ff80';
const account = privateKeyToAccount(DEV_KEY);
const wallet = createWalletClient({ account, chain: polygon, transport: http('http://127.0.0.1:9') });
const [eoa, proxy, safe, , beacon] = funderCandidates(account.address).map((c) => c.address);
const TOKEN = '71321045679252212594626385532706912750332728571942532289631379312455583992563';
const NOW = 1_765_900_000_123;
const RANDOM = 0.318;
const entropy = { random: () => RANDOM, nowMs: () => NOW };

function context(over: Partial<SigningContext> = {}): SigningContext {
  return { funder_address: eoa, signature_type: 0, neg_risk: false, tick_size: '0.01', versao: 'v1', ...over };
}

async function oracleOrder(
  sigType: number,
  funder: string,
  side: OrderSide,
  size: number,
  price: number,
  tick: string,
  negRisk: boolean,
  version: 2 | 3,
) {
  vi.spyOn(Date, 'now').mockReturnValue(NOW);
  vi.spyOn(Math, 'random').mockReturnValue(RANDOM);
  try {
    const builder = new OrderBuilder(wallet, 137, sigType, funder);
    return await builder.buildOrder(
      { tokenID: TOKEN, price, size, side: side === 'BUY' ? Side.BUY : Side.SELL },
      { tickSize: tick as never, negRisk },
      version,
    );
  } finally {
    vi.restoreAllMocks();
  }
}

afterEach(() => vi.mocked(logDiag).mockClear());

describe('order amounts equal the exchange client', () => {
  it('for a grid of sides, sizes, prices and ticks', async () => {
    const sizes = [5, 7.339, 100.01, 1234.56, 0.999, 33.333];
    let checked = 0;
    for (const tick of TICK_SIZES) {
      const t = Number(tick);
      const steps = Math.round(1 / t);
      const prices = [1, 3, Math.floor(steps / 3), Math.floor((steps * 2) / 3), steps - 1].map((k) => Number((k * t).toFixed(4)));
      for (const side of ['BUY', 'SELL'] as const)
        for (const size of sizes)
          for (const price of prices) {
            const theirs = await oracleOrder(0, eoa, side, size, price, tick, false, 2);
            const ours = orderAmounts(side, size, price, tick);
            expect([ours.makerAmount, ours.takerAmount], `${side} ${size}@${price} tick ${tick}`).toEqual([
              theirs.makerAmount,
              theirs.takerAmount,
            ]);
            checked++;
          }
    }
    expect(checked).toBe(360);
  }, 60_000);
});

describe('signed orders equal the exchange client', () => {
  const accounts = [
    [0, eoa],
    [1, proxy],
    [2, safe],
    [3, beacon],
  ] as const;
  const markets = [
    ['v1', false, 2],
    ['v1', true, 2],
    [null, true, 2],
    ['v2', false, 3],
    ['v2', true, 3],
  ] as const;
  const cases = accounts.flatMap(([sigType, funder]) =>
    markets.map(([versao, negRisk, version]) => ({ sigType, funder, versao, negRisk, version })),
  );

  it.each(cases)('type $sigType, version $versao, neg risk $negRisk', async ({ sigType, funder, versao, negRisk, version }) => {
    const ctx = context({ funder_address: funder, signature_type: sigType, neg_risk: negRisk, versao });
    for (const side of ['BUY', 'SELL'] as const) {
      const ours = await buildSignedOrder(
        null,
        account,
        ctx,
        { tokenId: TOKEN, price: 0.57, size: 10, tick: 0.01 },
        side,
        entropy,
      );
      // The form-3 contract ignores the negative-risk flag.
      const theirs = await oracleOrder(sigType, funder, side, 10, 0.57, '0.01', version === 3 ? false : negRisk, version);
      expect(ours).toEqual(theirs);
      expect(ours.signer).toBe(sigType === 3 ? funder : account.address);
      expect((ours.signature.length - 2) / 2).toBe(sigType === 3 ? 317 : 65);
    }
  });

  it('recovers to the key for the plain signature types', async () => {
    const ctx = context({ funder_address: proxy, signature_type: 1 });
    const o = await buildSignedOrder(null, account, ctx, { tokenId: TOKEN, price: 0.42, size: 7, tick: 0.01 }, 'SELL', entropy);
    const domain = orderDomain(orderTokenField(TOKEN, 'v1'), false);
    const { orderMessage } = await import('./orderSigning');
    const signer = await recoverTypedDataAddress({
      domain,
      types: { Order: ORDER_FIELDS },
      primaryType: 'Order',
      message: orderMessage(o),
      signature: o.signature as Hex,
    });
    expect(signer).toBe(account.address);
  });
});

describe('refusals before signing', () => {
  it('refuses an unknown exchange version and an unknown tick', async () => {
    const ticket = { tokenId: TOKEN, price: 0.5, size: 10, tick: 0.01 };
    await expect(buildSignedOrder(null, account, context({ versao: 'v3' }), ticket)).rejects.toThrow(
      'Este mercado usa uma versão da Polymarket que o app ainda não opera (v3)',
    );
    await expect(buildSignedOrder(null, account, context(), { ...ticket, tick: 0.02 })).rejects.toThrow(
      'Tick de mercado desconhecido (0.02)',
    );
  });

  it('refuses a price off the grid by more than a quarter tick and logs it', async () => {
    const ticket = { tokenId: TOKEN, price: 0.573, size: 10, tick: 0.01 };
    await expect(buildSignedOrder(null, account, context(), ticket, 'BUY', entropy)).rejects.toThrow(
      'A ordem sairia em $0.570 (odd 1.75), não em $0.573 (odd 1.75) — nada foi enviado. Reabra a ladder para recarregar o tick do mercado.',
    );
    expect(logDiag).toHaveBeenCalledWith('assinatura.repreco', {
      token: TOKEN.slice(-6),
      lado: 'BUY',
      pedido: 0.573,
      assinado: 0.57,
      tick: 0.01,
    });
  });

  it('logs the tick used and whether the market tick differs', async () => {
    await buildSignedOrder(
      null,
      account,
      context({ tick_size: '0.001' }),
      { tokenId: TOKEN, price: 0.5, size: 10, tick: 0.01 },
      'SELL',
      entropy,
    );
    expect(logDiag).toHaveBeenCalledWith('assinatura.tick', {
      token: TOKEN.slice(-6),
      tick: '0.01',
      preco: 0.5,
      lado: 'SELL',
      tickMeta: '0.001',
      divergiu: true,
    });
  });

  it.each([
    ['a quarter tick away passes', 0.5025, 'BUY', true],
    ['past a quarter tick fails', 0.5026, 'BUY', false],
    ['a zero order passes', NaN, 'SELL', true],
  ] as const)('price check: %s', (_case, implied, side, passes) => {
    const amounts = Number.isNaN(implied)
      ? { makerAmount: '0', takerAmount: '0' }
      : { makerAmount: String(implied * 1e6), takerAmount: '1000000' };
    const run = () => checkSignedPrice({ ...amounts, tokenId: TOKEN }, { tokenId: TOKEN, price: 0.5, size: 1, tick: 0.01 }, side);
    if (passes) expect(run).not.toThrow();
    else expect(run).toThrow();
  });
});
