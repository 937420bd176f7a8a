// A scripted session with planted secrets: whatever the areas log on the way,
// the dump a trader hands over must not hold any of them. The session grows
// as the vault, signing and user-channel code log more.
import { armL2Creds, armSigningKey, getL2Creds, getSigningKey, patchL2Creds } from '@account/vault';
import { quietFillBooking } from '@ladder/fills/testing';
import { matchedNetOfFailed, newOwnTradeRegistry } from '@ladder/fills/ledger';
import { createReceiver } from '@ladder/fills/receiver';
import { startUserChannel, type SocketLike } from '@ladder/fills/userChannel';
import { createLadderWindowStore } from '@ladder/state/store';
import { systemClock } from '@ladder/state/timers';
import { buildDiagnosticsDump, logDiag } from '@app/diag';

const KEY = '0x' + '5a'.repeat(32);
const SECRET = 'c2VjcmV0LXBsYW50ZWQtZm9yLXRoZS10ZXN0';
const PASSPHRASE = 'passphrase-planted-for-the-test-0123456789';

function installVault(storeError: string | null) {
  const vault: Record<string, string | null> = { key: null, creds: null };
  window.__velatrixShell = {
    label: 'main',
    invoke: async (name, args = {}) => {
      switch (name) {
        case 'arm_signing_key':
          vault.key = args.key as string;
          return args.remember ? storeError : null;
        case 'arm_l2_creds':
          vault.creds = args.creds as string;
          return args.remember ? storeError : null;
        case 'get_signing_key':
          return vault.key;
        case 'get_l2_creds':
          return vault.creds;
        case 'has_persisted_signing_key':
          return storeError === null;
        default:
          throw `Command ${name} not found`;
      }
    },
    listen: () => () => {},
  };
}

afterEach(() => {
  delete window.__velatrixShell;
});

it.each([null, 'Platform secure storage failure: Windows error code 5'])(
  'a session that arms and reads the secrets leaves none of them in the dump (store failure: %s)',
  async (storeError) => {
    installVault(storeError);
    await armSigningKey(KEY, true);
    await armL2Creds({ key: 'api-key-id', secret: SECRET, passphrase: PASSPHRASE }, true);
    expect(await getSigningKey()).toBe(KEY);
    expect((await getL2Creds())?.secret).toBe(SECRET);
    await patchL2Creds({ funder: '0x' + '1'.repeat(40), signatureType: 1 });

    const dump = buildDiagnosticsDump({ versao: '0.1.26' });
    for (const planted of [KEY, KEY.slice(2), SECRET, PASSPHRASE]) expect(dump).not.toContain(planted);
  },
);

it('a user-channel run with the planted credentials leaves none of them in the dump', async () => {
  installVault(null);
  await armSigningKey(KEY, false);
  await armL2Creds({ key: 'api-key-id', secret: SECRET, passphrase: PASSPHRASE }, false);
  const token = 'tok-' + '7'.repeat(20);
  const store = createLadderWindowStore(
    { logDiag, matchedNetOfFailed },
    {
      token,
      title: '',
      popup: false,
      opp: '',
      oppLabel: '',
      cond: 'c',
      ev: '',
    },
  );
  const booking = quietFillBooking(store, { logDiag });
  let own = newOwnTradeRegistry();
  const receiver = createReceiver({
    store,
    clock: systemClock,
    booking,
    logDiag,
    probeFeeFields: () => {},
    requestOrdersRefresh: () => {},
    refreshPositions: () => {},
    ownTrades: { get: () => own, set: (x) => (own = x) },
  });
  receiver.listSettled();
  const sent: string[] = [];
  let socket: SocketLike | null = null;
  const stop = startUserChannel({
    clock: systemClock,
    random: () => 0,
    armed: async () => true,
    creds: async () => {
      const c = await getL2Creds();
      return c ? { key: c.key, secret: c.secret, passphrase: c.passphrase } : null;
    },
    exchangeUrl: 'wss://exchange.test/ws/user',
    ticket: async () => ({ ticket: 'unused' }),
    vendorUrl: (t) => t,
    openSocket: () => {
      socket = {
        onopen: null,
        onclose: null,
        onerror: null,
        onmessage: null,
        send: (d: string) => sent.push(d),
        close: () => {},
      };
      return socket;
    },
    setStatus: (s) => logDiag('ws.bruto', { status: s }),
    onLive: () => {},
    onEvents: (events) => receiver.onEvents(events),
  });
  await vi.waitFor(() => expect(socket).not.toBeNull());
  const ws = socket as unknown as WebSocket;
  ws.onopen?.(new Event('open'));
  expect(sent[0]).toContain(PASSPHRASE);
  const trade = {
    event_type: 'trade',
    id: 'tr-1',
    status: 'MATCHED',
    side: 'BUY',
    size: '5',
    price: '0.5',
    asset_id: token,
    trader_side: 'TAKER',
    taker_order_id: '0xo1',
    maker_orders: [],
  };
  ws.onmessage?.(
    new MessageEvent('message', {
      data: JSON.stringify([
        trade,
        { event_type: 'order', id: '0xo1', asset_id: token, side: 'BUY', price: '0.5', size_matched: '5', status: 'MATCHED' },
      ]),
    }),
  );
  ws.onmessage?.(new MessageEvent('message', { data: JSON.stringify({ ...trade, status: 'FAILED' }) }));
  ws.onclose?.(new CloseEvent('close'));
  stop();
  receiver.stop();
  booking.stop();

  const dump = buildDiagnosticsDump({ versao: '0.1.26' });
  expect(dump).toContain('ws.trade');
  for (const planted of [KEY, KEY.slice(2), SECRET, PASSPHRASE]) expect(dump).not.toContain(planted);
});
