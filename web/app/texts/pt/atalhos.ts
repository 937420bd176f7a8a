import type { Texts } from '../shape';

export const atalhos: Texts['atalhos'] = {
  cancelAll: { label: 'Cancelar todas', desc: 'Cancela todas as suas ordens abertas nesta ladder' },
  cancelBack: { label: 'Cancelar backs', desc: 'Cancela as ordens back não correspondidas nesta ladder' },
  cancelLay: { label: 'Cancelar lays', desc: 'Cancela as ordens lay não correspondidas nesta ladder' },
  closeMarket: { label: 'Fechar mercado', desc: 'Fecha a posição a mercado' },
  center: { label: 'Centralizar', desc: 'Leva a grade de volta para o preço do mercado' },
  centerAll: { label: 'Centralizar todas', desc: 'Centraliza todas as ladders abertas' },
  toggleStakeMode: { label: 'Trocar modo de valor', desc: 'Passa pelos modos de valor: cotas, stake, liability e cotas de novo' },
  invertOdds: { label: 'Inverter odds', desc: 'Inverte o sentido das odds na grade' },
  openSettings: { label: 'Configurações', desc: 'Abre as configurações da ladder' },
};
