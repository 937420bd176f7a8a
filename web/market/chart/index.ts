export { PriceChart, PriceChartDepsContext, PRICE_CHART_DEPS, type PriceChartDeps, type PriceChartProps } from './PriceChart';
export * from './chartMath';
export { drawChart, readChartColors, CHART_FALLBACK_COLORS, type ChartColors } from './draw';
