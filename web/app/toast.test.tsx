import { act, render, screen } from '@testing-library/react';

type ToastModule = typeof import('./toast');

// A fresh queue per test: identifiers and timers are per window.
async function freshToasts(): Promise<ToastModule> {
  vi.useFakeTimers();
  vi.resetModules();
  return import('./toast');
}

function queueOf(m: ToastModule) {
  let seen: ReturnType<ToastModule['useToast']> | undefined;
  function Probe() {
    seen = m.useToast();
    return null;
  }
  render(<Probe />);
  return () => seen!.toasts.map(({ id, title, description, variant, open }) => ({ id, title, description, variant, open }));
}

afterEach(() => vi.useRealTimers());

describe('the queue', () => {
  it('holds one toast: a newer one pushes the older out at once, and the older never returns', async () => {
    const m = await freshToasts();
    const queue = queueOf(m);
    act(() => void m.toast({ title: 'um' }));
    act(() => vi.advanceTimersByTime(100));
    act(() => void m.toast({ title: 'dois', variant: 'destructive' }));
    expect(queue()).toEqual([{ id: '2', title: 'dois', description: undefined, variant: 'destructive', open: true }]);
    act(() => vi.advanceTimersByTime(1_000_000));
    expect(queue().map((t) => t.title)).toEqual(['dois']);
  });

  it('keeps a dismissed toast, closed, until its removal timer of 1,000,000 ms', async () => {
    const m = await freshToasts();
    const queue = queueOf(m);
    let t!: ReturnType<ToastModule['toast']>;
    act(() => void (t = m.toast({ title: 'x' })));
    act(() => t.dismiss());
    expect(queue()[0].open).toBe(false);
    act(() => t.dismiss()); // a second dismiss does not restart the timer
    act(() => vi.advanceTimersByTime(999_999));
    expect(queue()).toHaveLength(1);
    act(() => vi.advanceTimersByTime(1));
    expect(queue()).toEqual([]);
  });

  it('a removal timer of a toast pushed out meanwhile finds nothing and removes nothing else', async () => {
    const m = await freshToasts();
    const queue = queueOf(m);
    act(() => m.toast({ title: 'velho' }).dismiss());
    act(() => vi.advanceTimersByTime(500_000));
    act(() => void m.toast({ title: 'novo' }));
    act(() => vi.advanceTimersByTime(500_000));
    expect(queue().map((t) => [t.title, t.open])).toEqual([['novo', true]]);
  });

  it('update changes the fields in place; dismiss and update of a gone toast change nothing', async () => {
    const m = await freshToasts();
    const queue = queueOf(m);
    let first!: ReturnType<ToastModule['toast']>;
    act(() => void (first = m.toast({ title: 'a' })));
    act(() => first.update({ title: 'b', description: 'd' }));
    expect(queue()).toEqual([{ id: '1', title: 'b', description: 'd', variant: undefined, open: true }]);
    act(() => void m.toast({ title: 'c' }));
    act(() => {
      first.update({ title: 'z' });
      first.dismiss();
    });
    expect(queue()).toEqual([{ id: '2', title: 'c', description: undefined, variant: undefined, open: true }]);
  });

  it('dismiss without an identifier closes every toast', async () => {
    const m = await freshToasts();
    let api!: ReturnType<ToastModule['useToast']>;
    function Probe() {
      api = m.useToast();
      return null;
    }
    render(<Probe />);
    act(() => void m.toast({ title: 'a' }));
    act(() => api.dismiss());
    expect(api.toasts.map((t) => t.open)).toEqual([false]);
  });
});

describe('Toaster', () => {
  it('draws the title and description as text, and closes the toast after 2,500 ms', async () => {
    const m = await freshToasts();
    const queue = queueOf(m);
    render(<m.Toaster />);
    act(() => void m.toast({ title: '<b>título</b>', description: 'detalhe do servidor' }));
    expect(screen.getByText('<b>título</b>')).toBeTruthy();
    expect(document.querySelector('b')).toBeNull();
    expect(screen.getByText('detalhe do servidor')).toBeTruthy();

    act(() => vi.advanceTimersByTime(2_499));
    expect(queue()[0].open).toBe(true);
    act(() => vi.advanceTimersByTime(1));
    expect(queue()[0].open).toBe(false);
    act(() => vi.advanceTimersByTime(1_000_000));
    expect(queue()).toEqual([]);
  });

  it('draws only the newest of two toasts', async () => {
    const m = await freshToasts();
    render(<m.Toaster />);
    act(() => void m.toast({ title: 'primeiro' }));
    act(() => vi.advanceTimersByTime(100));
    act(() => void m.toast({ title: 'segundo' }));
    expect(screen.queryByText('primeiro')).toBeNull();
    expect(screen.getByText('segundo')).toBeTruthy();
  });

  it.each([
    ['pt', 'Fechar'],
    ['en', 'Close'],
  ])('names its close button in the current language (%s: %s)', async (lang, name) => {
    localStorage.setItem('velatrix_lang', JSON.stringify({ lang }));
    const m = await freshToasts();
    render(<m.Toaster />);
    act(() => void m.toast({ title: 'aviso' }));
    expect(screen.getByRole('button', { name, hidden: true })).toBeTruthy();
    localStorage.clear();
  });
});
