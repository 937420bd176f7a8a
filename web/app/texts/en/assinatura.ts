import type { Texts } from '../shape';

export const assinatura: Texts['assinatura'] = {
  chaveVazia: 'Empty key',
  chaveInvalida: 'Invalid private key (32 hex bytes expected, e.g. 0x + 64 characters)',
  armePrimeiro: 'Arm the private key before deriving the L2',
  semCredenciais: 'The L2 derivation returned no credentials',
  armeAntesDaConta: 'Arm the magic key before setting up the account',
  carteiraNaoEDaChave: (address) => `The address ${address} is not a wallet of this key. Check your Polymarket account address.`,
  contaNaoConfigurada: 'Account not set up — open Settings and finish setting up the wallet',
  naoArmada: "Local signing isn't armed (paste the key in Settings)",
  versaoDesconhecida: (version) => `This market uses a Polymarket version the app can't trade yet (${version})`,
  deriveEmAjustes: 'Derive the L2 credentials in Settings before using the no-key-on-the-VPS mode',
  derivePrimeiro: 'Derive the L2 credentials first',
  semL2Ordens: 'No L2 in the keychain to read the working orders',
  semL2Saldo: 'No L2 in the keychain to read the balance',
  semSignatureType: 'signatureType not resolved in the keychain',
  configureAntesDoNickname: 'Set up the wallet before registering the nickname',
  semAtualizacaoPendente: 'No update pending.',
  loteForaDaLista: (field) => `Batch refused: ${field} is not on the allowed list`,
};
