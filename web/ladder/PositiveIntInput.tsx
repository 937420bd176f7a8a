import { useState, type ComponentPropsWithoutRef } from 'react';

type Props = Omit<ComponentPropsWithoutRef<'input'>, 'value' | 'onChange' | 'type'> & {
  value: number;
  onChange: (value: number) => void;
  /** Show an empty field instead of `value` while nothing is typed. */
  blank?: boolean;
};

/**
 * A whole-number field for order sizes. While the trader types it shows the
 * typed text and reports every text whose leading digits read as an integer
 * above 0; leaving the field, or a new value from outside, shows `value`.
 */
export function PositiveIntInput({ value, onChange, blank, onBlur, ...rest }: Props) {
  const [typed, setTyped] = useState<string | null>(null);
  const [lastValue, setLastValue] = useState(value);
  if (value !== lastValue) {
    setLastValue(value);
    // The echo of what the typed text reports keeps the text; any other
    // value (a stake button, a shortcut) replaces it.
    if (typed !== null && parseInt(typed, 10) !== value) setTyped(null);
  }

  return (
    <input
      {...rest}
      type="number"
      min={1}
      step={1}
      inputMode="numeric"
      value={typed ?? (blank ? '' : String(value))}
      onChange={(e) => {
        const text = e.target.value;
        setTyped(text);
        const n = parseInt(text, 10);
        if (n > 0) onChange(n);
      }}
      onBlur={(e) => {
        setTyped(null);
        onBlur?.(e);
      }}
    />
  );
}
