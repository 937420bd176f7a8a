/**
 * The catalogue as the interface reads it: the exchange's events and markets,
 * with only the fields the interface uses. Lists of outcomes, prices and
 * tokens arrive as JSON texts (sometimes as real lists) and are kept as they
 * came; `tokenIdsOf` and `eventToMarkets` read them.
 */

/** A JSON text of a list, or the list itself. */
export type ListField = string | readonly unknown[];

/** A number, or a number written as text. */
export type Numeric = number | string;

export interface CatalogueMarket {
  id?: string | number;
  question?: string;
  groupItemTitle?: string;
  outcomes?: ListField;
  outcomePrices?: ListField;
  clobTokenIds?: ListField;
  positionIds?: ListField;
  version?: string;
  conditionId?: string;
  sportsMarketType?: string;
  line?: Numeric;
  slug?: string;
  gameStartTime?: string;
  volume?: Numeric;
  liquidity?: Numeric;
  closed?: boolean;
  acceptingOrders?: boolean;
}

export interface CatalogueSummary {
  mercados: number;
  busca?: string;
  inicio?: string;
  volume?: Numeric;
  liquidity?: Numeric;
}

export interface CatalogueEvent {
  id: string | number;
  title?: string;
  slug?: string;
  description?: string;
  markets?: CatalogueMarket[];
  negRisk?: boolean;
  enableNegRisk?: boolean;
  gameId?: string | number;
  game_id?: string | number;
  startTime?: string;
  startDate?: string;
  endDate?: string;
  live?: boolean;
  ended?: boolean;
  closed?: boolean;
  volume?: Numeric;
  sport?: { sport?: string; image?: string };
  series?: { title?: string }[];
  tags?: { slug?: string; label?: string }[];
  /** Present on summary-only events of the vendor's feed; null once their markets are attached. */
  resumo?: CatalogueSummary | null;
}

export interface Selection {
  label: string;
  clobId: string;
  price: string;
  oppClobId?: string;
  oppLabel?: string;
  conditionId?: string;
  /** The market is closed or no longer accepts orders: no ladder is opened on it. */
  closed?: true;
}

export type MarketGroupId = 'match_odds' | 'handicap' | 'totals' | 'other';

export interface Money {
  volume: number | null;
  liquidez: number | null;
}

export interface MarketItem {
  key: string;
  group: MarketGroupId;
  name: string;
  tipoId: string | null;
  selections: Selection[];
  dinheiro: Money;
}

export interface GameGroup {
  key: string;
  main: CatalogueEvent;
  events: CatalogueEvent[];
}

/** A market of an event's game, with the id (as text) of the event that holds it. */
export interface OwnedItem {
  m: MarketItem;
  ownerId: string;
}

export interface EventMarkets {
  mainTitle: string;
  gameKey: string;
  items: OwnedItem[];
}

export interface CataloguePart {
  eventos: CatalogueEvent[];
  partes: number;
  geracao: string;
  naoMudou: boolean;
}

export type CatalogueOutcome =
  | { como: 'completo'; partes: number; naoMudaram: number; ms: number }
  | { como: 'parcial'; partes: number; falharam: number; ms: number }
  | { como: 'indisponivel'; motivo: string };
