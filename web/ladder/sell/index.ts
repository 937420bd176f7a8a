/** Sales, exits at an odds and the market close. */
export * from './sells';
export * from './splitPairs';
export * from './refusalKinds';
export * from './exitVwap';
