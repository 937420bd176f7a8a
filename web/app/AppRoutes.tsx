import { Suspense } from 'react';
import { Navigate, Route, Routes, useMatch } from 'react-router';
import { hasL2Creds, hasSigningKey } from '@account/vault';
import type { MarketsTrading } from '@market/MarketsPage';
import { HomeRedirect } from './HomeRedirect';
import { routePage } from './routePage';
import { Toaster } from './toast';

const homeVault = { hasSigningKey, hasL2Creds };

// One chunk per route: a window parses only the page it shows.
const LadderPage = routePage(() => import('@ladder/LadderPage').then((m) => m.LadderPage));
const SettingsPage = routePage(() => import('./settings/SettingsPage').then((m) => m.SettingsPage));

/** The markets page with the trading calls it may not reach in the ladder's code itself. */
const MarketsRoute = routePage(async () => {
  const [{ MarketsPage }, rest] = await Promise.all([import('@market/MarketsPage'), import('@ladder/rest')]);
  const trading: MarketsTrading = {
    collateralBalance: rest.collateralBalance,
    positionsOf: rest.positionsOf,
    sharedOpenOrders: rest.sharedOpenOrders,
    relayRequest: rest.relayRequest,
    nicknameOf: rest.nicknameOf,
    centralOpenOrders: rest.centralOpenOrders,
    centralCancel: rest.centralCancel,
    parseCancelResponse: rest.parseCancelResponse,
  };
  return function MarketsWithTrading() {
    return <MarketsPage trading={trading} />;
  };
});

/** The routes that show a page of their own, by path. */
const pages = new Map([
  ['/markets', MarketsRoute],
  ['/settings', SettingsPage],
  ['/ladder', LadderPage],
]);

/** Loads the page a window opens on, so its first render draws it; a chunk that does not load fails where its page renders. */
export async function preloadPageOf(pathname: string): Promise<void> {
  try {
    await pages.get(pathname)?.preload();
  } catch {
    // Shown by the page's render.
  }
}

/** The route table; a ladder window shows its toasts in its own status strip, not in the corner. */
export function AppRoutes() {
  const onLadder = useMatch({ path: '/ladder', caseSensitive: true }) !== null;
  return (
    <div className="min-h-screen bg-background text-foreground">
      <Suspense fallback={null}>
        <Routes>
          <Route path="/" element={<HomeRedirect vault={homeVault} />} caseSensitive />
          {[...pages].map(([path, Page]) => (
            <Route key={path} path={path} element={<Page />} caseSensitive />
          ))}
          <Route path="*" element={<Navigate to="/" replace />} />
        </Routes>
      </Suspense>
      {!onLadder && <Toaster />}
    </div>
  );
}
