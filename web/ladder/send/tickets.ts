/** What a buy is sent with: the exits lock with buys too, so the ticket belongs to the sending, not to the click. */
import type { StuckShares } from './refusals';

export type ClickSide = 'back' | 'lay';

export interface BuyTicket {
  /** The token bought. */
  token: string;
  /** Its price. */
  price: number;
  /** Shares. */
  size: number;
  /** The tick the price was put on. */
  tick: number;
  lado: ClickSide;
  clickAt: number;
  jaHedgeado: number;
  entradaPura: number;
  presas?: StuckShares;
  retentativaTick?: boolean;
}
