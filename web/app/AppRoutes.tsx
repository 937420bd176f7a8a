import { lazy, Suspense } from 'react';
import { Navigate, Route, Routes, useMatch } from 'react-router';
import { hasL2Creds, hasSigningKey } from '@account/vault';
import type { MarketsTrading } from '@market/MarketsPage';
import { HomeRedirect } from './HomeRedirect';
import { Toaster } from './toast';

const homeVault = { hasSigningKey, hasL2Creds };

// One chunk per route: a window parses only the page it shows.
const LadderPage = lazy(() => import('@ladder/LadderPage').then((m) => ({ default: m.LadderPage })));
const SettingsPage = lazy(() => import('./settings/SettingsPage').then((m) => ({ default: m.SettingsPage })));

/** The markets page with the trading calls it may not reach in the ladder's code itself. */
const MarketsRoute = lazy(async () => {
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
  return { default: () => <MarketsPage trading={trading} /> };
});

/** The route table; a ladder window shows its toasts in its own status strip, not in the corner. */
export function AppRoutes() {
  const onLadder = useMatch({ path: '/ladder', caseSensitive: true }) !== null;
  return (
    <div className="min-h-screen bg-background text-foreground">
      <Suspense fallback={null}>
        <Routes>
          <Route path="/" element={<HomeRedirect vault={homeVault} />} caseSensitive />
          <Route path="/markets" element={<MarketsRoute />} caseSensitive />
          <Route path="/settings" element={<SettingsPage />} caseSensitive />
          <Route path="/ladder" element={<LadderPage />} caseSensitive />
          <Route path="*" element={<Navigate to="/" replace />} />
        </Routes>
      </Suspense>
      {!onLadder && <Toaster />}
    </div>
  );
}
