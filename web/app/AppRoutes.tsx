import { Navigate, Route, Routes, useMatch } from 'react-router';
import { hasL2Creds, hasSigningKey } from '@account/vault';
import { LadderPage } from '@ladder/LadderPage';
import {
  centralCancel,
  centralOpenOrders,
  collateralBalance,
  nicknameOf,
  parseCancelResponse,
  positionsOf,
  relayRequest,
  sharedOpenOrders,
} from '@ladder/rest';
import { MarketsPage, type MarketsTrading } from '@market/MarketsPage';
import { HomeRedirect } from './HomeRedirect';
import { SettingsPage } from './settings/SettingsPage';
import { Toaster } from './toast';

const homeVault = { hasSigningKey, hasL2Creds };

/** The trading calls of the markets page, which may not reach the ladder's code itself. */
const MARKETS_TRADING: MarketsTrading = {
  collateralBalance,
  positionsOf,
  sharedOpenOrders,
  relayRequest,
  nicknameOf,
  centralOpenOrders,
  centralCancel,
  parseCancelResponse,
};

/** The route table; a ladder window shows its toasts in its own status strip, not in the corner. */
export function AppRoutes() {
  const onLadder = useMatch({ path: '/ladder', caseSensitive: true }) !== null;
  return (
    <div className="min-h-screen bg-background text-foreground">
      <Routes>
        <Route path="/" element={<HomeRedirect vault={homeVault} />} caseSensitive />
        <Route path="/markets" element={<MarketsPage trading={MARKETS_TRADING} />} caseSensitive />
        <Route path="/settings" element={<SettingsPage />} caseSensitive />
        <Route path="/ladder" element={<LadderPage />} caseSensitive />
        <Route path="*" element={<Navigate to="/" replace />} />
      </Routes>
      {!onLadder && <Toaster />}
    </div>
  );
}
