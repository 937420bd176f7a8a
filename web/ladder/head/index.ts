export { LineArrows, CONFIRM_WINDOW_MS } from './LineArrows';
export { MarketMenu } from './MarketMenu';
export { SelectionHeader, type SelectionHeaderProps } from './SelectionHeader';
export { SelectionMenu } from './SelectionMenu';
export { shownValueMode, VALUE_MODES, ValueModePicker } from './ValueModePicker';
