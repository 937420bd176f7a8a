export * from './engine';
export * from './pnlFigures';
