import type { Texts } from '../shape';

export const colunas: Texts['colunas'] = {
  trend: { chip: 'Trend', desc: 'Recent trades at each level, as tick marks' },
  pnl: { chip: 'P&L', desc: 'The result of closing the position at that odd' },
  mybets: { chip: 'Mine', desc: 'Your working orders at that odd' },
  lay: { chip: 'Lay', desc: 'Depth of the lay side' },
  odd: { chip: 'Odd', desc: "The odd — always shown, it can't be hidden" },
  back: { chip: 'Back', desc: 'Depth of the back side' },
  vol: { chip: 'Vol', desc: 'Volume traded at that level' },
  bar: { chip: 'Bar', desc: 'A strip showing where the row sits in the odds range' },
};
