import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { toast, useToast } from '@app/toast';
import { LADDER_LAYOUT_KEY } from './layout';
import { StatusBar } from './StatusBar';

let openIds: () => string[] = () => [];
function Probe() {
  const { toasts } = useToast();
  openIds = () => toasts.filter((t) => t.open).map((t) => t.id);
  return null;
}

const strip = () => screen.queryByRole('status');
const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
});
afterEach(() => {
  // The queue holds one toast: a new one pushes the old out, and closing it leaves none open.
  act(() => toast({}).dismiss());
  vi.useRealTimers();
});

function mount() {
  return render(
    <>
      <Probe />
      <StatusBar />
    </>,
  );
}

describe('StatusBar', () => {
  it.each([
    ['an error on the loss colour', 'destructive' as const, 'var(--gt-loss, #dc2626)'],
    ['anything else on the profit colour', undefined, 'var(--gt-profit, #059669)'],
  ])('shows %s, fades from 2,400 ms and is gone at 2,600 ms', (_, variant, background) => {
    mount();
    act(() => void toast({ title: 'Ordem', description: 'Compra aceita', variant }));
    expect(strip()!.textContent).toBe('OrdemCompra aceita');
    expect(strip()!.style.background).toBe(background);
    expect(strip()!.style.opacity).toBe('1');
    expect(strip()!.className).toContain('pointer-events-none');
    void advance(2_399);
    expect(strip()!.style.opacity).toBe('1');
    void advance(1);
    expect(strip()!.style.opacity).toBe('0');
    void advance(199);
    expect(strip()).not.toBeNull();
    void advance(1);
    expect(strip()).toBeNull();
    expect(openIds()).toEqual([]);
  });

  it('gives a replacement its full time, and an update in place changes nothing', () => {
    mount();
    act(() => void toast({ title: 'primeira' }));
    void advance(2_000);
    let second!: ReturnType<typeof toast>;
    act(() => void (second = toast({ title: 'segunda' })));
    expect(strip()!.textContent).toBe('segunda');
    void advance(1_000);
    act(() => second.update({ title: 'mudou', description: 'x' }));
    expect(strip()!.textContent).toBe('segunda');
    void advance(1_399);
    expect(strip()!.style.opacity).toBe('1');
    void advance(201);
    expect(strip()).toBeNull();
  });

  it('runs the same timers with the strip switched off', () => {
    localStorage.setItem(LADDER_LAYOUT_KEY, JSON.stringify({ statusBar: false }));
    mount();
    act(() => void toast({ title: 'escondida' }));
    expect(strip()).toBeNull();
    expect(openIds()).toHaveLength(1);
    void advance(2_599);
    expect(openIds()).toHaveLength(1);
    void advance(1);
    expect(openIds()).toEqual([]);
  });

  it('cancels its timers when it goes away', () => {
    const view = mount();
    act(() => void toast({ title: 'fica' }));
    view.unmount();
    render(<Probe />);
    void advance(5_000);
    expect(openIds()).toHaveLength(1);
  });
});
