/**
 * A tiny broadcast from one ladder to every open ladder (the sender
 * included): posted on a channel and written to local storage, so windows
 * without channels hear it through the storage event. Each signal has its own
 * id, and a listener runs once per id whichever route brings it first.
 */
import { useEffect, useRef } from 'react';

export const LADDER_SIGNAL_KEY = 'velatrix_ladder_signal';

export interface LadderSignal {
  name: string;
  /** Time in ms, "-", a per-window counter, "-", six random base-36 characters. */
  id: string;
}

let counter = 0;

function random6(): string {
  const bytes = new Uint8Array(6);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => (b % 36).toString(36)).join('');
}

export function broadcastLadderSignal(name: string): LadderSignal {
  counter += 1;
  const signal: LadderSignal = { name, id: `${Date.now()}-${counter}-${random6()}` };
  // A channel of its own, so that this window's listener hears the signal too.
  if (typeof BroadcastChannel === 'function') {
    try {
      const channel = new BroadcastChannel(LADDER_SIGNAL_KEY);
      channel.postMessage(signal);
      channel.close();
    } catch {
      // The storage route below still carries it.
    }
  }
  try {
    window.localStorage.setItem(LADDER_SIGNAL_KEY, JSON.stringify(signal));
  } catch {
    // No storage: the channel alone carries it.
  }
  return signal;
}

/** Calls `run` once per signal of that name, by whichever route; returns the unsubscribe. */
export function listenLadderSignal(name: string, run: () => void): () => void {
  let lastId: string | null = null;
  const handle = (data: unknown) => {
    if (data === null || typeof data !== 'object') return;
    const { name: n, id } = data as Partial<LadderSignal>;
    if (n !== name || typeof id !== 'string' || id === lastId) return;
    lastId = id;
    run();
  };
  let channel: BroadcastChannel | null = null;
  if (typeof BroadcastChannel === 'function') {
    try {
      channel = new BroadcastChannel(LADDER_SIGNAL_KEY);
      channel.onmessage = (e: MessageEvent) => handle(e.data);
    } catch {
      channel = null;
    }
  }
  const onStorage = (e: StorageEvent) => {
    if (e.key !== LADDER_SIGNAL_KEY || !e.newValue) return;
    try {
      handle(JSON.parse(e.newValue));
    } catch {
      // Not a signal.
    }
  };
  window.addEventListener('storage', onStorage);
  return () => {
    window.removeEventListener('storage', onStorage);
    channel?.close();
  };
}

/** For the life of the view: the latest `callback`, once per signal of that name. */
export function useLadderSignal(name: string, callback: () => void): void {
  const latest = useRef(callback);
  latest.current = callback;
  useEffect(() => listenLadderSignal(name, () => latest.current()), [name]);
}
