/** Order entry by click: from a mouse-down on a ladder row to an acknowledged (or refused) buy. */
export * from './orderEntry';
export * from './netting';
export * from './minimum';
export * from './liquidity';
export * from './ghostClicks';
export * from './refusals';
export * from './tick';
export * from './booking';
