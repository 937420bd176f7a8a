import { act, render } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { LADDER_LAYOUT_KEY } from './layout';
import { LadderPage } from './LadderPage';
import { fakeLadderDeps } from './window/fakeLadderDeps';
import { ladderWindow, readLadderParams, resetLadderWindow } from './window';

const SEARCH = '?token=TOK&opp=OPP&cond=COND&title=Ev';

function mount(layout: Record<string, unknown> = {}) {
  localStorage.setItem(LADDER_LAYOUT_KEY, JSON.stringify(layout));
  const fake = fakeLadderDeps({}, layout);
  resetLadderWindow();
  const c = ladderWindow(readLadderParams(SEARCH), () => fake.deps);
  const view = render(
    <MemoryRouter initialEntries={[`/ladder${SEARCH}`]}>
      <LadderPage />
    </MemoryRouter>,
  );
  return { ...fake, c, view };
}

function press(key: string, mods: KeyboardEventInit = {}) {
  act(() => {
    window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...mods }));
  });
}

const order = (id: string, asset: string) => ({
  id,
  asset_id: asset,
  side: 'BUY',
  price: '0.4',
  original_size: '10',
  size_matched: '0',
});

afterEach(() => {
  resetLadderWindow();
  localStorage.clear();
});

describe('ladder hotkeys', () => {
  it.each([
    { key: 'b', orders: [order('l1', 'OPP')], description: 'Você não tem ordens de Back abertas nesta ladder.' },
    { key: 'l', orders: [order('b1', 'TOK')], description: 'Você não tem ordens de Lay abertas nesta ladder.' },
    { key: 'Delete', orders: [], description: 'Você não tem ordens abertas nesta ladder.' },
  ])('$key with nothing on that side says so and cancels nothing', ({ key, orders, description }) => {
    const { c, deps, trading } = mount();
    act(() => c.store.setState({ serverOrders: orders }));
    press(key);
    expect(deps.toast).toHaveBeenCalledWith({ title: 'Nada para cancelar', description });
    expect(trading.cancelIds).not.toHaveBeenCalled();
  });

  it('cancels the visible rows of one side', () => {
    const { c, trading } = mount();
    act(() => c.store.setState({ serverOrders: [order('b1', 'TOK'), order('l1', 'OPP'), order('b2', 'TOK')] }));
    press('b');
    expect(trading.cancelIds).toHaveBeenCalledWith(['b1', 'b2']);
  });

  it('digits pick the stake at that position, when there is one', () => {
    const { deps } = mount({ stakes: [5, 25, 75] });
    press('2');
    expect(deps.book.getState().selectedSize).toBe(25);
    press('9');
    expect(deps.book.getState().selectedSize).toBe(25);
  });

  it('Shift+F without a position says there is nothing to close', () => {
    const { deps, trading } = mount();
    press('F', { shiftKey: true });
    expect(deps.toast).toHaveBeenCalledWith({
      title: 'Sem posição',
      description: 'Não há posição aberta para fechar nesta ladder.',
    });
    expect(trading.closeMarket).not.toHaveBeenCalled();
  });

  it.each([
    { case: 'the settings dialog is open', open: true, enabled: true },
    { case: 'the shortcuts are off', open: false, enabled: false },
  ])('while $case nothing of the table fires, but Ctrl+Shift+D still copies', async ({ open, enabled }) => {
    localStorage.setItem('velatrix_ladder_shortcuts', JSON.stringify({ enabled }));
    const { c, deps } = mount({ stakes: [5, 25] });
    act(() => c.store.getState().setSettingsOpen(open));
    press('Delete');
    press('2');
    press(',');
    expect(deps.toast).not.toHaveBeenCalled();
    expect(deps.book.getState().selectedSize).toBe(10);
    await act(async () => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'D', ctrlKey: true, shiftKey: true, bubbles: true }));
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'd', metaKey: true, shiftKey: true, bubbles: true }));
    });
    expect(deps.copyDiagnostics).toHaveBeenCalledTimes(2);
  });

  it('"," opens the settings and M cycles the value mode', () => {
    const { c, deps } = mount();
    press(',');
    expect(c.store.getState().settingsOpen).toBe(true);
    act(() => c.store.getState().setSettingsOpen(false));
    press('m');
    expect(deps.readLayout().valueMode).toBe('stake');
  });
});
