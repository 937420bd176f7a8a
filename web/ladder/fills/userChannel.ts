/**
 * The trader's user channel for one window: the socket's life (auth or
 * ticket, keep-alive, back-off reconnects) and the messages it carries, each
 * read into one normalised form.
 */
import type { UserChannelStatus } from '@ladder/state/records';
import type { LadderClock, TimerHandle } from '@ladder/state/timers';
import { LADDER_TIMERS } from '@ladder/state/timers';

export interface UserChannelAuth {
  type: 'user';
  auth: { apiKey: string; secret: string; passphrase: string };
}

export interface UserEvent {
  type: 'user_order' | 'user_trade';
  token_id: string;
  status: string;
  payload: Record<string, unknown>;
}

type Rec = Record<string, unknown>;
const isRec = (v: unknown): v is Rec => typeof v === 'object' && v !== null && !Array.isArray(v);
const text = (v: unknown) => (typeof v === 'string' ? v : '');

function one(m: Rec): UserEvent | null {
  let kind: 'order' | 'trade' | null = null;
  let payload: Rec | null = null;
  if ((m.type === 'user_order' || m.type === 'user_trade') && isRec(m.payload)) {
    kind = m.type === 'user_order' ? 'order' : 'trade';
    payload = m.payload;
  } else if ((m.type === 'order' || m.type === 'trade') && isRec(m.payload)) {
    kind = m.type;
    payload = m.payload;
  } else if (m.event_type === 'order' || m.event_type === 'trade') {
    kind = m.event_type;
    payload = m;
  }
  if (!kind || !payload) return null;
  const token = text(payload.asset_id) || text(payload.token_id) || text(m.token_id);
  if (!token) return null;
  const status = text(payload.status) || text(m.status);
  return { type: kind === 'order' ? 'user_order' : 'user_trade', token_id: token, status, payload };
}

/** Every event a message carries; unknown shapes and events without a token are dropped. */
export function normaliseUserMessage(raw: unknown): UserEvent[] {
  const list = Array.isArray(raw) ? raw : [raw];
  const out: UserEvent[] = [];
  for (const m of list) {
    const e = isRec(m) ? one(m) : null;
    if (e) out.push(e);
  }
  return out;
}

export type SocketLike = Pick<WebSocket, 'onopen' | 'onclose' | 'onerror' | 'onmessage' | 'send' | 'close'>;

export interface UserChannelDeps {
  clock: LadderClock;
  random(): number;
  armed(): Promise<boolean>;
  /** The armed trading credentials; null when none. */
  creds(): Promise<{ key: string; secret: string; passphrase: string } | null>;
  exchangeUrl: string;
  /** POSTs for a ticket at the vendor's server; the answer as given. */
  ticket(): Promise<unknown>;
  vendorUrl(ticket: string): string;
  openSocket(url: string): SocketLike;
  setStatus(status: UserChannelStatus): void;
  onLive(): void;
  onEvents(events: UserEvent[]): void;
}

/** Opens the channel; the returned function stops it for good. */
export function startUserChannel(d: UserChannelDeps): () => void {
  const { clock } = d;
  let stopped = false;
  let attempts = 0;
  let socket: SocketLike | null = null;
  let reconnect: TimerHandle | null = null;
  let keepAlive: TimerHandle | null = null;
  let run = 0;

  const clearKeepAlive = () => {
    if (keepAlive != null) clock.clear(keepAlive);
    keepAlive = null;
  };

  function scheduleReconnect() {
    if (stopped || reconnect != null) return;
    const wait =
      Math.min(LADDER_TIMERS.userReconnectMax, LADDER_TIMERS.userReconnectBase * 2 ** attempts) +
      d.random() * LADDER_TIMERS.userReconnectJitter;
    attempts += 1;
    reconnect = clock.set(() => {
      reconnect = null;
      void connect();
    }, wait);
  }

  // A socket the channel is done with: nothing it still says reaches the channel.
  function discard(s: SocketLike) {
    s.onopen = s.onclose = s.onerror = null;
    s.onmessage = null;
    try {
      s.close();
    } catch {
      // Already closed.
    }
  }

  // The socket is gone: the channel says so and opens another.
  function lost() {
    clearKeepAlive();
    socket = null;
    d.setStatus('connecting');
    scheduleReconnect();
  }

  // `mute` tells whether the socket has gone quiet past the bound; such a
  // socket is given up at once, without waiting for a close the peer may never answer.
  function ping(s: SocketLike, mute: () => boolean) {
    keepAlive = clock.set(() => {
      if (socket !== s) return;
      if (mute()) {
        discard(s);
        lost();
        return;
      }
      try {
        s.send('PING');
      } catch {
        // The close that follows reconnects.
      }
      ping(s, mute);
    }, LADDER_TIMERS.userKeepAlive);
  }

  /**
   * `answersPing`: the peer answers every "PING" with a frame, so a socket
   * that says nothing for `userSilence` is dead even though it never closed
   * (a connection lost on the way, a peer that stopped serving it), and the
   * status would otherwise stay "live" while no event can come.
   */
  function attach(s: SocketLike, first: string | null, mine: number, answersPing: boolean) {
    socket = s;
    const current = () => !stopped && run === mine && socket === s;
    let heardAt = clock.now();
    const mute = () => answersPing && clock.now() - heardAt >= LADDER_TIMERS.userSilence;
    s.onopen = () => {
      if (!current()) return;
      attempts = 0;
      if (first) {
        try {
          s.send(first);
        } catch {
          // Closed already: its close reconnects.
        }
      }
      heardAt = clock.now();
      ping(s, mute);
      d.setStatus('live');
      d.onLive();
    };
    s.onclose = () => {
      if (!current()) return;
      lost();
    };
    s.onerror = () => {};
    s.onmessage = (ev) => {
      if (!current()) return;
      heardAt = clock.now();
      if (typeof ev.data !== 'string') return;
      let parsed: unknown;
      try {
        parsed = JSON.parse(ev.data);
      } catch {
        return;
      }
      const events = normaliseUserMessage(parsed);
      if (events.length > 0) d.onEvents(events);
    };
  }

  async function connect() {
    if (stopped) return;
    const mine = ++run;
    d.setStatus('connecting');
    try {
      if (await d.armed()) {
        const creds = await d.creds();
        if (stopped || mine !== run) return;
        if (!creds) return scheduleReconnect();
        const auth: UserChannelAuth = {
          type: 'user',
          auth: { apiKey: creds.key, secret: creds.secret, passphrase: creds.passphrase },
        };
        attach(d.openSocket(d.exchangeUrl), JSON.stringify(auth), mine, true);
        return;
      }
      let answer: unknown;
      try {
        answer = await d.ticket();
      } catch {
        if (!stopped && mine === run) scheduleReconnect();
        return;
      }
      if (stopped || mine !== run) return;
      const t = isRec(answer) ? answer.ticket : undefined;
      // An empty ticket ends this channel until it is started again.
      if (typeof t !== 'string' || t === '') return;
      attach(d.openSocket(d.vendorUrl(t)), null, mine, false);
    } catch {
      if (!stopped && mine === run) scheduleReconnect();
    }
  }

  void connect();

  return () => {
    if (stopped) return;
    stopped = true;
    run += 1;
    if (reconnect != null) clock.clear(reconnect);
    reconnect = null;
    clearKeepAlive();
    attempts = 0;
    const s = socket;
    socket = null;
    if (s) discard(s);
    d.setStatus('offline');
  };
}
