import type { Texts } from '../shape';

export const assinatura: Texts['assinatura'] = {
  chaveVazia: 'Chave vazia',
  chaveInvalida: 'Private key inválida (esperado 32 bytes hex, ex.: 0x + 64 caracteres)',
  armePrimeiro: 'Arme a private key antes de derivar a L2',
  semCredenciais: 'Derivação da L2 não retornou credenciais',
  armeAntesDaConta: 'Arme a magic key antes de configurar a conta',
  carteiraNaoEDaChave: (address) =>
    `O endereço ${address} não é uma carteira desta chave. Confira o endereço da sua conta na Polymarket.`,
  contaNaoConfigurada: 'Conta não configurada — abra Ajustes e conclua a configuração da carteira',
  naoArmada: 'Assinatura local não armada (cole a chave em Ajustes)',
  versaoDesconhecida: (version) => `Este mercado usa uma versão da Polymarket que o app ainda não opera (${version})`,
  deriveEmAjustes: 'Derive as credenciais L2 em Ajustes antes de usar o modo sem-chave-na-VPS',
  derivePrimeiro: 'Derive as credenciais L2 primeiro',
  semL2Ordens: 'Sem L2 no cofre pra ler as ordens abertas',
  semL2Saldo: 'Sem L2 no cofre pra ler o saldo',
  semSignatureType: 'signatureType não resolvido no cofre',
  configureAntesDoNickname: 'Configure a carteira antes de registrar o nickname',
  semAtualizacaoPendente: 'Nenhuma atualização pendente.',
  loteForaDaLista: (field) => `Lote recusado: ${field} fora da lista permitida`,
};
