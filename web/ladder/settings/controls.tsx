import type { ReactNode } from 'react';
import { cn } from '@app/ui/cn';

export interface SelectChoice {
  value: string;
  label: string;
}

/** A small upper-case label over a select; a choice writes at once. */
export function SettingSelect({
  label,
  title,
  value,
  choices,
  onChange,
}: {
  label: string;
  title?: string;
  value: string;
  choices: readonly SelectChoice[];
  onChange(value: string): void;
}) {
  return (
    <label className="flex flex-col gap-1" title={title}>
      <span className="text-[0.7em] font-semibold tracking-wide text-muted-foreground uppercase">{label}</span>
      <select
        className="rounded border border-border bg-background px-2 py-1"
        value={value}
        onChange={(e) => onChange(e.target.value)}
      >
        {choices.map((c) => (
          <option key={c.value} value={c.value}>
            {c.label}
          </option>
        ))}
      </select>
    </label>
  );
}

/** A full-width row with an icon, a label and an on/off pill; a click flips the value. */
export function SettingToggle({
  icon,
  label,
  title,
  value,
  onChange,
}: {
  icon?: ReactNode;
  label: string;
  title?: string;
  value: boolean;
  onChange(value: boolean): void;
}) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={value}
      title={title}
      className="flex w-full items-center gap-2 rounded border border-border px-2 py-1.5 text-left hover:bg-muted"
      onClick={() => onChange(!value)}
    >
      {icon != null && <span className="shrink-0 opacity-70">{icon}</span>}
      <span className="min-w-0 flex-1">{label}</span>
      <span
        data-pill={value ? 'on' : 'off'}
        className={cn(
          'rounded-full px-2 py-0.5 text-[0.75em] font-semibold',
          value ? 'bg-emerald-600 text-white' : 'bg-muted text-muted-foreground',
        )}
      >
        {value ? 'on' : 'off'}
      </span>
    </button>
  );
}

/** A label with its icon and the current value, a range in steps of 1 and a hint below. */
export function SettingSlider({
  icon,
  label,
  shown,
  hint,
  min,
  max,
  value,
  onChange,
}: {
  icon?: ReactNode;
  label: string;
  shown: string;
  hint?: string;
  min: number;
  max: number;
  value: number;
  onChange(value: number): void;
}) {
  return (
    <label className="flex flex-col gap-1">
      <span className="flex items-center gap-2">
        {icon != null && <span className="shrink-0 opacity-70">{icon}</span>}
        <span className="flex-1">{label}</span>
        <span className="font-mono font-semibold" data-shown="">
          {shown}
        </span>
      </span>
      <input type="range" min={min} max={max} step={1} value={value} onChange={(e) => onChange(Number(e.target.value))} />
      {hint && <span className="text-[0.8em] text-muted-foreground">{hint}</span>}
    </label>
  );
}

/** A section heading with an optional button at its right. */
export function SectionHeading({ children, right }: { children: ReactNode; right?: ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-2">
      <h3 className="font-semibold">{children}</h3>
      {right}
    </div>
  );
}

/** The "Padrão" button of a tab. */
export function DefaultsButton({ label, title, onClick }: { label: string; title: string; onClick(): void }) {
  return (
    <button
      type="button"
      data-btn="padrao"
      className="rounded border border-border px-2 py-0.5 text-[0.85em] hover:bg-muted"
      title={title}
      onClick={onClick}
    >
      {label}
    </button>
  );
}
