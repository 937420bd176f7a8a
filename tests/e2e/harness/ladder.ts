/**
 * The ladder page tests' common set-up: a pair laid at the loopback peers (its
 * market records and its books), an account the exchange peer knows, the
 * program started with that account armed, and a ladder window opened on the
 * pair with the preferences a test asks for.
 *
 *   const peers = await startPeers();
 *   layPair(peers, PAIR, { book: BOOK });
 *   knowAccount(peers, ACCOUNT);
 *   const app = await startLadderApp(peers, { account: ACCOUNT });
 *   const page = await openLadder(app, 'entry', PAIR, { layout: { groupTicks: false } });
 *   await untilLive(page, peers, PAIR);
 */
import type { Page } from 'playwright-core';
import { getAddress, privateKeyToAccount } from '@account/testing/evm';
import { funderCandidates } from '@account/funders';
import type { Peers } from '@peers/peers';
import type { BookInit } from '@peers/market';
import type { PeerMarket } from '@peers/routes/account';
import { startApp, type App, type StartAppOptions } from './app';

/** The pair a ladder window opens on: the token, its opposite, their market and the window's title. */
export interface LadderPair {
  token: string;
  opp: string;
  cond: string;
  title: string;
}

/**
 * A pair of tokens `dd…d1` / `dd…d2` (20 digits) of the market `0xdd…dd`, as
 * the tests tell their pairs apart by a digit.
 */
export function ladderPair(digit: string, title = 'Copa — Vencedor · Brasil'): LadderPair {
  const d = digit.repeat(19);
  return { token: `${d}1`, opp: `${d}2`, cond: `0x${digit.repeat(2).repeat(32)}`, title };
}

/** A book of one level a side: a bid at 0.40 and an ask at 0.45 of the given sizes, last traded at 0.42. */
export function oneLevelBook(bidSize: string, askSize: string, tick = '0.01'): BookInit {
  return {
    bids: [{ price: '0.40', size: bidSize }],
    asks: [{ price: '0.45', size: askSize }],
    tick_size: tick,
    last_trade_price: '0.42',
  };
}

/** A book two levels deep on each side around 0.42, for tests of what the grid draws. */
export function twoLevelBook(): BookInit {
  return {
    bids: [
      { price: '0.40', size: '1200' },
      { price: '0.39', size: '3000' },
    ],
    asks: [
      { price: '0.45', size: '800' },
      { price: '0.47', size: '5000' },
    ],
    tick_size: '0.01',
    last_trade_price: '0.42',
  };
}

/** The signing key most ladder tests trade with. */
export const LADDER_KEY = '0x8b3a350cf5c34c9194ca85829a2df0ec3153be0318b5e2d3348e872092edffba';

export interface LadderCreds {
  key: string;
  secret: string;
  passphrase: string;
  funder: string;
  signatureType: number;
}

/** An account: its signing key, the key's address, the wallet that holds its funds and its exchange credentials. */
export interface LadderAccount {
  key: string;
  signer: string;
  funder: string;
  creds: LadderCreds;
}

/**
 * An account named for its test (credentials `<name>-key` / `<name>-pass`
 * unless given) whose funds sit in the key's Gnosis safe, as a trader who came
 * from the exchange's web site has them.
 */
export function ladderAccount(
  name: string,
  options: { key?: string; creds?: Partial<Pick<LadderCreds, 'key' | 'passphrase'>> } = {},
): LadderAccount {
  const key = options.key ?? LADDER_KEY;
  const signer = getAddress(privateKeyToAccount(key as `0x${string}`).address);
  const funder = funderCandidates(signer)[2].address;
  const { key: apiKey = `${name}-key`, passphrase = `${name}-pass` } = options.creds ?? {};
  return { key, signer, funder, creds: { key: apiKey, secret: 'c2VjcmV0', passphrase, funder, signatureType: 2 } };
}

/** A version-2 market with a tick of 0.01; `market` replaces any of its fields (one set to undefined is left out). */
export function layPair(
  peers: Peers,
  pair: Pick<LadderPair, 'token' | 'opp' | 'cond'>,
  options: { book: BookInit; market?: Partial<PeerMarket> },
): void {
  const fields = { neg_risk: false, tick: '0.01', condition_id: pair.cond, v: 'v2', ...options.market };
  const market = Object.fromEntries(Object.entries(fields).filter(([, v]) => v !== undefined)) as unknown as PeerMarket;
  for (const t of [pair.token, pair.opp]) {
    peers.state.account.markets.set(t, { ...market });
    peers.state.market.setBook(t, options.book);
  }
}

/** The exchange peer knows the account's credentials, so its signed reads and its user channel succeed. */
export function knowAccount(peers: Peers, account: LadderAccount): void {
  peers.state.account.apiKeys.set(account.signer, {
    apiKey: account.creds.key,
    secret: account.creds.secret,
    passphrase: account.creds.passphrase,
    address: account.signer,
  });
}

export interface LadderAppOptions extends StartAppOptions {
  /** Armed at start: its key and credentials are in the vault as remembered entries. */
  account?: LadderAccount;
}

/** The program against the peers, with the account armed when one is given. */
export function startLadderApp(peers: Peers, options: LadderAppOptions = {}): Promise<App> {
  const { account, ...rest } = options;
  return startApp({
    args: peers.chromiumArgs(),
    clobRestUrl: peers.url('clob'),
    ...(account ? { remembered: { 'signing-key': account.key, 'l2-creds': JSON.stringify(account.creds) } } : {}),
    ...rest,
  });
}

export interface LadderPrefs {
  /** Stored as the ladder's layout. */
  layout?: Record<string, unknown>;
  /** Stored as the ladder's session (panels shown, their heights, pinned). */
  session?: Record<string, unknown>;
}

/**
 * Stores the ladder's preferences from a settings window under `label`, as
 * the trader's earlier session left them. The window is closed unless
 * `keepOpen`, and returned when kept.
 */
export async function storeLadderPrefs(app: App, label: string, prefs: LadderPrefs, keepOpen = false): Promise<Page | null> {
  const main = await app.openWindow(label, '/settings');
  await main.evaluate(({ layout, session }) => {
    if (layout) localStorage.setItem('velatrix_ladder_layout', JSON.stringify(layout));
    if (session) localStorage.setItem('velatrix_ladder_session', JSON.stringify(session));
  }, prefs);
  if (keepOpen) return main;
  await main.close();
  return null;
}

/** The ladder route of the pair, opened as its own window. */
export function ladderPath(pair: LadderPair): string {
  const q = new URLSearchParams({ token: pair.token, opp: pair.opp, cond: pair.cond, popup: 'true', title: pair.title });
  return `/ladder?${q}`;
}

export interface OpenLadderOptions extends LadderPrefs {
  /** The settings window that stores the preferences (`<label>-main` unless named). */
  prefsWindow?: string;
  /** Wait for the grid's rows (the default) or return the window as it opens. */
  waitForRows?: boolean;
}

/** A ladder window on the pair, after storing the preferences asked for; by default once its rows are drawn. */
export async function openLadder(app: App, label: string, pair: LadderPair, options: OpenLadderOptions = {}): Promise<Page> {
  const { layout, session, prefsWindow, waitForRows = true } = options;
  if (layout || session) await storeLadderPrefs(app, prefsWindow ?? `${label}-main`, { layout, session });
  const page = await app.openWindow(label, ladderPath(pair));
  if (waitForRows) await page.waitForSelector('.gt-row');
  return page;
}

export interface LiveOptions {
  /** Also wait for the window's warm-up lookup of the token's market (signing context and clock in). */
  warmUp?: boolean;
  /** Centre the grid (a click on the odd column's header) and wait for this price's back cell to fill. */
  centreOn?: string;
}

/** Waits until the window's market socket follows the pair's token, then for what `options` names. */
export async function untilLive(page: Page, peers: Peers, pair: LadderPair, options: LiveOptions = {}): Promise<void> {
  await peers.waitForSocket((s) => s.path === '/ws/market' && s.tokens.has(pair.token));
  if (options.warmUp) await until(() => peers.find('clob', 'GET', `/markets-by-token/${pair.token}`).length === 1);
  if (options.centreOn !== undefined) await centreOn(page, options.centreOn);
}

/**
 * Centres the grid (a click on the odd column's header) until the back cell
 * of `price` shows `text` (any text unless given); the click is repeated
 * while the book is still on its way.
 */
export async function centreOn(page: Page, price: string, text?: string, ms = 15_000): Promise<void> {
  const shown = () =>
    page.evaluate(
      ({ price, text }) => {
        const t = document.querySelector(`.gt-row[data-price="${price}"] [data-col="back"]`)?.textContent;
        return text === undefined ? !!t : t === text;
      },
      { price, text },
    );
  const end = Date.now() + ms;
  for (;;) {
    await page.locator('.gt-colhdr [data-col="odd"]').click();
    for (let i = 0; i < 10; i++) {
      if (await shown()) return;
      await page.waitForTimeout(50);
    }
    if (Date.now() > end) throw new Error(`the grid never showed a back size at ${price}`);
  }
}

/** Polls `ok` every `every` ms; fails after `ms`. */
export async function until(ok: () => boolean, ms = 15_000, every = 50): Promise<void> {
  const end = Date.now() + ms;
  while (!ok()) {
    if (Date.now() > end) throw new Error('timed out');
    await new Promise((r) => setTimeout(r, every));
  }
}
