/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_API_URL?: string;
  readonly VITE_CLOB_REST_URL?: string;
  readonly VITE_CLOB_USER_WS_URL?: string;
  readonly VITE_CLOB_MARKET_WS_URL?: string;
  readonly VITE_DATA_API_URL?: string;
  readonly VITE_GAMMA_API_URL?: string;
  readonly VITE_STATUS_URL?: string;
  readonly VITE_SITE_URL?: string;
  readonly VITE_HELP_URL?: string;
  readonly VITE_KEY_REVEAL_URL?: string;
  readonly VITE_BUILDER_CODE?: string;
  /** '1' in a test build: the shell may inject endpoints. */
  readonly VITE_TEST_BUILD?: string;
  readonly VITE_COMMUNITY_URL?: string;
  readonly VITE_SOCIAL_URL?: string;
  /** Contract addresses a wallet batch may call; set empty to allow none of that kind. */
  readonly VITE_CONTRACT_V1_COLLATERAL?: string;
  readonly VITE_CONTRACT_CONDITIONAL_TOKENS?: string;
  readonly VITE_CONTRACT_V1_ADAPTER?: string;
  readonly VITE_CONTRACT_V1_NEG_RISK_ADAPTER?: string;
  readonly VITE_CONTRACT_V2_ROUTER?: string;
  readonly VITE_CONTRACT_V2_COLLATERAL?: string;
  readonly VITE_CONTRACT_V2_POSITION_MANAGER?: string;
}
