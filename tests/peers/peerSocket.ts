import type { WebSocket } from 'ws';
import type { PeerService } from './services';
import type { RecordedRequest } from './registry';

/** One websocket client of the peers, with what it sent and a way to script it. */
export class PeerSocket {
  readonly received: string[] = [];
  /** Token ids this socket asked for (market channel) or was opened for (central). */
  readonly tokens = new Set<string>();
  /** A silent socket sends nothing and answers no keep-alive. */
  silent = false;
  closed = false;
  closeCode: number | null = null;
  private listeners: ((text: string) => void)[] = [];

  constructor(
    readonly service: PeerService,
    readonly path: string,
    readonly request: RecordedRequest,
    private readonly ws: WebSocket,
  ) {
    ws.on('message', (data, isBinary) => {
      const text = isBinary ? '' : data.toString();
      this.received.push(text);
      for (const l of this.listeners) l(text);
    });
    ws.on('close', (code) => {
      this.closed = true;
      this.closeCode = code;
    });
  }

  onText(listener: (text: string) => void): void {
    this.listeners.push(listener);
  }

  /** Sends a frame (an object goes as JSON) unless the socket was made silent. */
  push(frame: unknown): void {
    if (this.silent || this.closed) return;
    this.ws.send(typeof frame === 'string' ? frame : JSON.stringify(frame));
  }

  close(code = 1000, reason = ''): void {
    this.ws.close(code, reason);
  }

  /** Drops the connection without a close frame. */
  drop(): void {
    this.ws.terminate();
  }
}
