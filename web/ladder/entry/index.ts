/** Order entry by click: from a mouse-down on a ladder row to an acknowledged (or refused) buy. */
export * from './orderEntry';
export * from './netting';
export * from '@ladder/send/minimum';
export * from '@ladder/send/liquidity';
export * from './ghostClicks';
export * from '@ladder/send/refusals';
export * from '@ladder/send/tick';
export * from '@ladder/send/booking';
