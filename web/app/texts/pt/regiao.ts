import type { Texts } from '../shape';

export const regiao: Texts['regiao'] = {
  soFechar: 'Só fechar',
  bloqueado: 'Bloqueado',
  titulo: 'Restrição de região da Polymarket',
  soFecharTexto: (region) =>
    `A Polymarket identifica sua conexão em ${region}. Nessa região ela só aceita FECHAR posições: ordens que abrem ou aumentam uma posição são recusadas por ela. Vender o que você já tem e cancelar ordens continuam funcionando.`,
  bloqueadoTexto: (region) =>
    `A Polymarket identifica sua conexão em ${region}. Nessa região ela não aceita nenhuma ordem, nem para fechar posições.`,
  quemDecide: 'Quem aplica essa regra é a Polymarket, pela região da sua conexão.',
  entendi: 'Entendi',
};
