/**
 * The signing texts of the current language, for errors thrown outside
 * components. Kept behind one function so the account code reads them the
 * same way wherever they come from.
 */
export interface SigningTexts {
  chaveVazia: string;
  chaveInvalida: string;
  armePrimeiro: string;
  semCredenciais: string;
  armeAntesDaConta: string;
  carteiraNaoEDaChave: (address: string) => string;
  contaNaoConfigurada: string;
  naoArmada: string;
  versaoDesconhecida: (versao: string) => string;
  deriveEmAjustes: string;
  derivePrimeiro: string;
}

// Until the shared text tables are wired in, the Portuguese wording stands.
const PT: SigningTexts = {
  chaveVazia: 'Chave vazia',
  chaveInvalida: 'Private key inválida (esperado 32 bytes hex, ex.: 0x + 64 caracteres)',
  armePrimeiro: 'Arme a private key antes de derivar a L2',
  semCredenciais: 'Derivação da L2 não retornou credenciais',
  armeAntesDaConta: 'Arme a magic key antes de configurar a conta',
  carteiraNaoEDaChave: (a) =>
    `O endereço ${a} não é uma carteira desta chave. Confira o endereço da sua conta na Polymarket.`,
  contaNaoConfigurada: 'Conta não configurada — abra Ajustes e conclua a configuração da carteira',
  naoArmada: 'Assinatura local não armada (cole a chave em Ajustes)',
  versaoDesconhecida: (v) => `Este mercado usa uma versão da Polymarket que o app ainda não opera (${v})`,
  deriveEmAjustes: 'Derive as credenciais L2 em Ajustes antes de usar o modo sem-chave-na-VPS',
  derivePrimeiro: 'Derive as credenciais L2 primeiro',
};

export function signingTexts(): SigningTexts {
  return PT;
}
