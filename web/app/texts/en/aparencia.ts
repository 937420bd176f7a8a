import type { Texts } from '../shape';

export const aparencia: Texts['aparencia'] = {
  fontes: {
    tahoma: { label: 'Tahoma', desc: 'The classic: compact and crisp at small sizes' },
    system: { label: 'System', desc: "Your system's default font" },
    narrow: { label: 'Narrow', desc: 'Condensed: more digits fit in each column' },
    mono: { label: 'Monospaced', desc: 'Every digit the same width, numbers line up' },
  },
  grupos: {
    janela: { label: 'Window', desc: 'The window frame' },
    grade: { label: 'Grid', desc: 'The paper, ink and rules of the grid' },
    book: { label: 'Book', desc: 'The two depth columns' },
    minhas: { label: 'My orders', desc: 'Your own orders in the grid' },
    marcadores: { label: 'Markers', desc: 'The current odd, profit and loss and the odds strip' },
    cursor: { label: 'Cursor', desc: 'The frames that follow the mouse' },
  },
  cores: {
    title: { label: 'Title bar', desc: "The colour of the window's title bar" },
    paper: { label: 'Paper', desc: 'The grid background' },
    ink: { label: 'Ink', desc: 'The grid text' },
    grid: { label: 'Rules', desc: 'The lines between cells' },
    face: { label: 'Face', desc: 'The background of headers and bars' },
    back: { label: 'Back', desc: 'The back column background' },
    backInk: { label: 'Back text', desc: 'The figures in the back column' },
    lay: { label: 'Lay', desc: 'The lay column background' },
    layInk: { label: 'Lay text', desc: 'The figures in the lay column' },
    mybetBack: { label: 'My back order', desc: 'The cell of one of your back orders' },
    mybetLay: { label: 'My lay order', desc: 'The cell of one of your lay orders' },
    ltp: { label: 'Last odd', desc: 'The highlight of the last traded odd' },
    profit: { label: 'Profit', desc: 'Positive figures' },
    loss: { label: 'Loss', desc: 'Negative figures' },
    barUp: { label: 'Strip above', desc: 'The strip of odds above the current odd' },
    barDn: { label: 'Strip below', desc: 'The strip of odds below the current odd' },
    hoverBook: { label: 'Cursor on the book', desc: 'The cursor frame in the back and lay columns' },
    hoverOdd: { label: 'Cursor on the odd', desc: 'The cursor frame in the odds column' },
  },
  paletas: {
    classica: { label: 'Classic', desc: 'The factory colours' },
    contraste: { label: 'Contrast', desc: 'Stronger colours, firmer reading' },
    suave: { label: 'Soft', desc: 'Light tones that tire the eye less' },
    escuro: { label: 'Dark', desc: 'A dark background, good at night' },
  },
};
