// The markets route of the built interface in the shell double against the
// test peers: the tree's first load, search, ladders, stars and the skin
// shared between windows, summary-only games and the outside links.
import { mkdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { startPeers, type Peers } from '@peers/peers';
import { startApp, type App } from './harness';

// Screenshots for a person to look at; not compared by the tests.
const SHOTS = fileURLToPath(new URL('./.artifacts/', import.meta.url));

let peers: Peers;
let app: App;

beforeAll(async () => {
  peers = await startPeers();
  mkdirSync(SHOTS, { recursive: true });
}, 120_000);
afterAll(() => peers?.stop());
beforeEach(async () => {
  peers.reset();
  app = await startApp({
    args: peers.chromiumArgs(),
    timezoneId: 'America/New_York',
    viewport: { width: 900, height: 700 },
  });
});
afterEach(() => app?.close());

const HOUR = 3_600_000;
const market = (id: string, a: string, b: string, price = '0.5') => ({
  id: `m${id}`,
  question: `${a} vs ${b}`,
  groupItemTitle: 'Vencedor',
  sportsMarketType: 'moneyline',
  outcomes: JSON.stringify([a, b]),
  outcomePrices: JSON.stringify([price, String(1 - Number(price))]),
  clobTokenIds: JSON.stringify([`y${id}`, `n${id}`]),
  volume: 125_000,
});

function catalogue() {
  const soon = new Date(Date.now() + 2 * HOUR).toISOString();
  const earlier = new Date(Date.now() - HOUR).toISOString();
  const epl = {
    sport: { sport: 'epl' },
    series: [{ title: 'Premier League 2025/26' }],
    tags: [{ slug: 'soccer' }],
  };
  const nba = {
    sport: { sport: 'nba' },
    series: [{ title: 'NBA 2025-26' }],
    tags: [{ slug: 'basketball' }],
  };
  const summaryOnly = {
    id: '5',
    slug: 'arsenal-chelsea',
    title: 'Arsenal vs Chelsea',
    startTime: soon,
    ...epl,
    resumo: { mercados: 3, busca: 'arsenal chelsea', volume: 9000 },
  };
  return {
    feed: [
      {
        id: '1',
        slug: 'liverpool-everton',
        title: 'Liverpool vs Everton',
        startTime: earlier,
        live: true,
        volume: 500,
        ...epl,
        markets: [market('1', 'Liverpool', 'Everton', '0.62')],
      },
      {
        id: '2',
        slug: 'lakers-celtics',
        title: 'Lakers vs Celtics',
        startTime: soon,
        volume: 300,
        ...nba,
        markets: [market('2', 'Lakers', 'Celtics', '0.45')],
      },
      {
        id: '3',
        slug: 'eleicao',
        title: 'Quem vence a eleição?',
        volume: 900,
        tags: [{ slug: 'politics' }],
        markets: [market('3', 'Sim', 'Não', '0.3')],
      },
      summaryOnly,
    ],
    full: {
      ...summaryOnly,
      resumo: undefined,
      markets: [
        market('5', 'Arsenal', 'Chelsea', '0.4'),
        {
          ...market('6', 'Mais de 2.5', 'Menos de 2.5'),
          groupItemTitle: 'Gols',
        },
      ],
    },
  };
}

async function marketsPage(): Promise<Page> {
  const c = catalogue();
  peers.state.catalogue.setFeed([{ eventos: c.feed }]);
  peers.state.catalogue.events = [c.full];
  const p = await app.openWindow('main', '/markets');
  await p.getByTestId('time-select').waitFor();
  await p.getByTestId('time-select').selectOption('all');
  await p.getByTestId('league').first().waitFor();
  return p;
}

const shot = (p: Page, name: string) => p.screenshot({ path: `${SHOTS}markets-${name}.png` });

it("loads, searches, flashes an odd and opens a selection's ladder", async () => {
  const p = await marketsPage();
  expect(await p.getByTestId('league').allInnerTexts()).toEqual([
    expect.stringContaining('NBA'),
    expect.stringContaining('Premier League'),
  ]);
  await p.getByText('Premier League').click();
  await p.getByText('Liverpool vs Everton').click();
  await p.getByTitle('Favoritar este jogo').last().click();

  const socket = await peers.waitForSocket((s) => s.service === 'clobWs' && s.tokens.has('y1'));
  // The first price only fills the store; the second, higher one flashes.
  socket.push({
    event_type: 'last_trade_price',
    asset_id: 'y1',
    price: '0.62',
  });
  socket.push({
    event_type: 'last_trade_price',
    asset_id: 'y1',
    price: '0.70',
  });
  await p.locator('[data-flash="green"]').waitFor();
  expect(await p.locator('[data-flash="green"]').innerText()).toContain('1.43');
  await shot(p, 'light');

  await p.getByTitle('Abrir ladder · Liverpool').click();
  await expect.poll(() => app.shell.createdWindows().length).toBe(1);
  expect(app.shell.createdWindows()[0].url).toContain('token=y1');
  expect(String(app.shell.createdWindows()[0].title)).toBe('Liverpool vs Everton — Match Odds · Liverpool');

  // The search stays within the league opened by hand until its button widens it.
  await p.getByPlaceholder('Buscar jogo, liga ou mercado…').fill('lakers');
  await p.getByText('Mas há 1 resultado em outros grupos.').waitFor();
  await p.getByRole('button', { name: 'Buscar em Tudo' }).click();
  await expect.poll(() => p.getByTestId('game').count()).toBe(1);
  expect(await p.getByTestId('game').innerText()).toContain('Lakers vs Celtics');
  // On whichever data route the vendor's server named.
  const searches = () =>
    peers.find('gamma', 'GET', '/public-search').length + peers.find('central', 'GET', '/gamma/public-search').length;
  await expect.poll(searches).toBe(1);
});

it('a star set in one window shows in another, and the switch darkens both', async () => {
  const a = await marketsPage();
  const b = await app.openWindow('second', '/markets');
  await b.getByTestId('time-select').selectOption('all');
  await b.getByTestId('league').first().waitFor();
  await a.getByTestId('league').first().getByTitle('Favoritar esta liga').click();
  await expect.poll(() => b.getByTestId('league').first().locator('.mk-star').getAttribute('aria-pressed')).toBe('true');

  await a.getByTestId('dark-switch').click();
  const paper = (p: Page) =>
    p.evaluate(() => getComputedStyle(document.querySelector('.mk-scope')!).getPropertyValue('--mk-papel').trim());
  await expect.poll(() => paper(b)).not.toBe('#fff');
  expect(await b.getByTestId('dark-switch').getAttribute('title')).toBe('Voltar ao claro — a lista e as ladders abertas juntas');
  await b.getByText('NBA').click();
  await b.getByText('Lakers vs Celtics').click();
  await shot(b, 'dark');
});

it('a summary-only game shows its loading line, then its markets; the retry line on failure', async () => {
  const p = await marketsPage();
  let fail = true;
  let release!: () => void;
  const gate = new Promise<void>((r) => (release = r));
  peers.override('gamma', 'GET', '/events', async ({ peers: ps, req }) => {
    await gate;
    if (fail) return { status: 500, body: { error: 'down' } };
    const ids = new URL(req.url, 'https://x').searchParams.getAll('id');
    return {
      body: ps.state.catalogue.events.filter((e) => ids.includes(String(e.id))),
    };
  });
  await p.getByText('Premier League').click();
  await p.getByText('Arsenal vs Chelsea').click();
  await p.getByText('Carregando mais 3 mercados…').waitFor();
  release();
  await p.getByText('Os outros mercados deste jogo não carregaram.').waitFor();
  fail = false;
  await p.getByText('Tentar de novo').click();
  await p.getByTitle('Abrir ladder · Arsenal').waitFor();
  expect(await p.getByTitle(/^Abrir ladder · /).count()).toBe(4);
});

it('panels, the empty favourites and the community link', async () => {
  const p = await marketsPage();
  await p.getByTitle('Comunidade no Discord').click();
  await expect.poll(() => app.shell.openedUrls).toEqual(['https://discord.gg/velatrix']);
  await p.getByRole('button', { name: 'Posições' }).click();
  await p.getByRole('button', { name: 'Ordens', exact: true }).click();
  await p.getByTestId('orders-panel').waitFor();
  await shot(p, 'panels');
  await p.getByTitle('Mostrar só os favoritos').click();
  await p.getByText('Nenhum favorito ainda').waitFor();
  await shot(p, 'no-favourites');
});

it('odds move on the price_changes list form; a refresh takes new states, drops what is gone and closes a closed market', async () => {
  const p = await marketsPage();
  await p.getByText('Premier League').click();
  await p.getByText('Liverpool vs Everton').click();
  const socket = await peers.waitForSocket((s) => s.service === 'clobWs' && s.tokens.has('y1'));
  // The exchange's current form: the prices only inside `price_changes`, one item of a token not shown.
  const change = (price: string) => ({
    market: '0x1',
    event_type: 'price_change',
    timestamp: String(Date.now()),
    price_changes: [
      {
        asset_id: 'y1',
        price,
        size: '200',
        side: 'BUY',
        hash: '0x1',
        best_bid: price,
        best_ask: '0.75',
      },
      { asset_id: 'not-shown', price: '0.1', size: '5', side: 'SELL' },
    ],
  });
  socket.push(change('0.62'));
  socket.push(change('0.70'));
  await p.locator('[data-flash="green"]').waitFor();
  expect(await p.locator('[data-flash="green"]').innerText()).toContain('1.43');

  // The next load: Liverpool's market closed, Lakers vs Celtics no longer listed.
  const c = catalogue();
  const liverpool = {
    ...c.feed[0],
    volume: 800,
    markets: [{ ...market('1', 'Liverpool', 'Everton', '0.62'), closed: true }],
  };
  peers.state.catalogue.setFeed([{ eventos: [liverpool, ...c.feed.slice(2)] }], 'g2');
  await p.getByTitle('Buscar a lista de novo').click();
  await expect.poll(() => p.getByText('Lakers vs Celtics').count()).toBe(0);
  expect(await p.getByTestId('league').allInnerTexts()).toEqual([expect.stringContaining('Premier League')]);
  // The rebuilt tree folds its games again.
  await p.getByText('Liverpool vs Everton').click();
  const row = p.locator('[data-testid="market"][data-closed="true"]');
  await row.waitFor();
  expect(await row.textContent()).toContain('Fechado');
  expect(await row.getByRole('button', { name: /Liverpool/ }).isDisabled()).toBe(true);
  await row.getByRole('button', { name: /Liverpool/ }).click({ force: true });
  await p.waitForTimeout(300);
  expect(app.shell.createdWindows()).toHaveLength(0);
  expect(await p.getByTestId('markets-logo').evaluate((el) => getComputedStyle(el).opacity)).toBe('0.1');
  await shot(p, 'refreshed-closed');
});
