/** The ladder window's outside world as the program has it. */
import { getAppVersion } from '@app/appVersion';
import { BUILD_TAG, copyDiagnostics, logDiag, setDiagLabel } from '@app/diag';
import { orderRoute } from '@app/dataRoute';
import { prefEventName, storageUsageKB } from '@app/prefs';
import { playAlertSound, playTestSound } from '@app/sounds';
import { currentTexts } from '@app/texts';
import { toast } from '@app/toast';
import {
  persistWindowSize,
  pinWindow,
  readLadderSession,
  rememberLadderToken,
  saveLadderSession,
  setWindowMinWidth,
  setWindowTitle,
} from '@app/windows';
import { funderOf } from '@account/account';
import { buyRequest, signedOrderForCentral, startOrderReads } from '@account/orderRequests';
import { versionOf, warmUpSigning } from '@account/signingContext';
import { getL2Creds, hasL2Creds, hasSigningKey } from '@account/vault';
import { bookEventCounters, useBookStore } from '@market/bookStore';
import { oppositeVolumeSocket } from '@market/volume';
import { LADDER_LAYOUT_KEY, readLadderLayout, updateLadderLayout } from '@ladder/layout';
import {
  cachedMarketFee,
  centralBuy,
  centralOpenOrders,
  centralPositions,
  marketFee,
  marketPnl,
  nicknameOf,
  sendSignedOrder,
  sharedOpenOrders,
} from '@ladder/rest';
import { bookSnapshot } from '@market/bookSnapshot';
import { noteExchangeRefusal, noteRegionError } from '@app/health';
import {
  flushFillsSeen,
  purgeExpiredFillsSeen,
  readFillsSeen,
  readPnlCache,
  saveFillsSeenSoon,
  writePnlCache,
} from '@ladder/caches';
import { broadcastLadderSignal } from '@ladder/openOrdersShare';
import { idleTrading, type LadderDeps } from './deps';

// Window operations fail to the console only: the ladder works without them.
const quietly = (what: string, p: Promise<unknown>) => void p.catch((e) => console.warn(what, e));

function subscribeLayout(listener: () => void): () => void {
  const eventName = prefEventName(LADDER_LAYOUT_KEY);
  const onStorage = (e: StorageEvent) => {
    if (e.key === null || e.key === LADDER_LAYOUT_KEY) listener();
  };
  window.addEventListener(eventName, listener);
  window.addEventListener('storage', onStorage);
  return () => {
    window.removeEventListener(eventName, listener);
    window.removeEventListener('storage', onStorage);
  };
}

export function defaultLadderDeps(): LadderDeps {
  return {
    book: useBookStore,
    bookEventCounters,
    toast: (t) => void toast(t),
    texts: () => currentTexts().ladder.avisos,
    logDiag,
    setDiagLabel,
    copyDiagnostics,
    buildTag: BUILD_TAG,
    storageUsageKB,
    orderRoute,
    getAppVersion,
    playAlertSound,
    playTestSound,
    readLayout: readLadderLayout,
    subscribeLayout,
    updateLayout: updateLadderLayout,
    setWindowTitle: (title) => quietly('setWindowTitle', setWindowTitle(title)),
    rememberLadderToken: (token) => quietly('rememberLadderToken', rememberLadderToken(token)),
    setWindowMinWidth: (width) => quietly('setWindowMinWidth', setWindowMinWidth(width)),
    persistWindowSize,
    pinWindow: (on) => quietly('pinWindow', pinWindow(on)),
    readPinned: () => readLadderSession().pinned,
    savePinned: (pinned) => saveLadderSession({ ...readLadderSession(), pinned }),
    cachedMarketFee: (cond) => cachedMarketFee(cond) ?? null,
    marketFee,
    nicknameOf,
    warmUpSigning,
    hasSigningKey,
    hasL2Creds,
    funderOf,
    signatureType: async () => {
      const t = (await getL2Creds())?.signatureType;
      return typeof t === 'number' ? t : null;
    },
    readPnlCache: (cond) => readPnlCache(cond),
    writePnlCache: (cond, entry) => writePnlCache(cond, entry),
    fillsSeen: {
      purgeExpired: () => purgeExpiredFillsSeen(),
      read: (cond) => readFillsSeen(cond),
      saveSoon: saveFillsSeenSoon,
      flush: flushFillsSeen,
    },
    oppositeVolumeSocket: (opposite, onTrade) => {
      const socket = oppositeVolumeSocket(opposite, (t) => onTrade(t.preco, t.size));
      return () => socket.fechar();
    },
    // Each window fills in its own handlers.
    trading: { ...idleTrading, broadcastCentreAll: () => void broadcastLadderSignal('centerAll') },
    orders: {
      startOrderReads,
      buyRequest,
      signedOrderForCentral,
      versionOf,
      sendSignedOrder,
      centralBuy,
      bookSnapshot,
      // Each window puts its own sales here (a window without them refuses the netting sale).
      submitSell: async () => 'recusada',
      noteExchangeRefusal: (text) => noteExchangeRefusal(text),
      noteRegionError: (text) => noteRegionError(text),
    },
    positionReads: { sharedOpenOrders, centralOpenOrders, marketPnl, centralPositions },
  };
}
