export * from './columns';
export * from './listMoves';
export * from './ladderLayout';
export * from './shortcuts';
export * from './hotkeys';
export * from './keyCapture';
