import type { Texts } from '../shape';

export const atalhos: Texts['atalhos'] = {
  cancelAll: { label: 'Cancel all', desc: 'Cancels all your working orders on this ladder' },
  cancelBack: { label: 'Cancel backs', desc: 'Cancels the unmatched back orders on this ladder' },
  cancelLay: { label: 'Cancel lays', desc: 'Cancels the unmatched lay orders on this ladder' },
  closeMarket: { label: 'Close market', desc: 'Closes the position at market' },
  center: { label: 'Centre', desc: 'Scrolls the grid back to the market price' },
  centerAll: { label: 'Centre all', desc: 'Centres every open ladder' },
  toggleStakeMode: { label: 'Switch value mode', desc: 'Cycles the value mode: shares, stake, liability, shares again' },
  invertOdds: { label: 'Invert odds', desc: 'Flips the direction of the odds in the grid' },
  openSettings: { label: 'Settings', desc: 'Opens the ladder settings' },
};
