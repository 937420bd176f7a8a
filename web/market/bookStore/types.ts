/** The book store's shape: its state, its wiring, and what it needs of a socket. */
import type { StoreApi, UseBoundStore } from 'zustand';
import type { DiagTag } from '@app/diag';
import type { Route } from '@app/dataRoute';
import type { BookSnapshot } from '@market/bookSnapshot';
import type { BookData } from './bookMath';
import type { BookClock } from './clock';
import type { BookTiming } from './timing';
import type { Frames } from '@app/frames';
import type { ViewApi } from './views';
import type { BookVolumeFactory } from './volume';

export type BookStatus = 'offline' | 'connecting' | 'live' | 'resync';

/** The notification function of the window, as `connect` is given it. */
export type BookToast = (t: { title?: string; description?: string; variant?: 'default' | 'destructive' }) => unknown;

/**
 * A handler the store sets and the socket calls with its own event. Declared
 * in method form, whose parameter is compared both ways, so a real WebSocket,
 * whose handlers take the fuller DOM events, is a `BookSocket` as it stands:
 * the store reads only the fields named here.
 */
type SocketHandler<E> = { handle(ev: E): void }['handle'];

/** What the store needs of a websocket. */
export interface BookSocket {
  readonly readyState: number;
  send(data: string): void;
  close(code?: number, reason?: string): void;
  onopen: SocketHandler<unknown> | null;
  onmessage: SocketHandler<{ data: unknown }> | null;
  onclose: SocketHandler<{ code: number; reason: string; wasClean: boolean }> | null;
  onerror: SocketHandler<unknown> | null;
}

export interface BookTexts {
  conectado: string;
  conectadoAjuda: string;
  desconectado: string;
  desconectadoAjuda: string;
  avisoDoMercado: string;
}

export interface BookState extends BookData {
  isConnected: boolean;
  bookStatus: BookStatus;
  cruzadoNaFonte: boolean;
  ws: BookSocket | null;
  selectedSize: number;
  connect(tokenId: string, toast?: BookToast): void;
  disconnect(): void;
  setSelectedSize(size: number): void;
  ressincronizar(): void;
  conferirBook(): void;
  carregarVolumeHistorico(conditionId: string, oppositeTokenId: string): void;
  somarVolumeOposto(price: number, size: number): void;
}

export interface BookTrade {
  preco: number;
  size: number;
  t: number;
}

export interface BookStoreDeps {
  bookSnapshot(tokenId: string, fresh: boolean): Promise<BookSnapshot>;
  openSocket(url: string, tokens: string[]): BookSocket;
  socketUrl(route: Route, tokenId: string): string;
  dataRoute(): Route;
  logDiag(tag: DiagTag, data?: unknown): void;
  texts(): BookTexts;
  /** The ladder's first stake, read once when the store is created. */
  initialSelectedSize(): number;
  volume?: BookVolumeFactory;
  timing?: Partial<BookTiming>;
  /** The store's time and timers; the system's unless a test hands in its own. */
  clock?: BookClock;
  random?: () => number;
  /** The window's animation frames (views.ts); null tells views of every change at once. */
  frames?: Frames | null;
  consoleError?: (...args: unknown[]) => void;
}

export interface BookStore {
  useBookStore: UseBoundStore<StoreApi<BookState>>;
  /** The store as views subscribe to it: the stream told once per frame (views.ts). */
  views: ViewApi<BookState>;
  onBookTrade(listener: (t: BookTrade) => void): () => void;
  bookEventCounters(): { eventos: number; ultimoHaMs: number };
}
