import { fireEvent, render, waitFor } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { LADDER_LAYOUT_KEY } from '../layout';
import { LadderPage } from '../LadderPage';
import { fakeLadderDeps } from '../window/fakeLadderDeps';
import { ladderWindow, readLadderParams, resetLadderWindow } from '../window';
import { EVENT } from '../head/fixture';

vi.mock('@market/catalogue', async (original) => ({
  ...(await original<typeof import('@market/catalogue')>()),
  loadEventMarkets: vi.fn(),
}));
const { loadEventMarkets } = await import('@market/catalogue');

const SEARCH = '?token=alfa&opp=beta&cond=COND&title=Alfa+x+Beta+%E2%80%94+Vencedor+%C2%B7+Alfa&popup=true&ev=ev1';

function mount() {
  localStorage.setItem(LADDER_LAYOUT_KEY, JSON.stringify({}));
  const fake = fakeLadderDeps({}, {});
  resetLadderWindow();
  ladderWindow(readLadderParams(SEARCH), () => fake.deps);
  const view = render(
    <MemoryRouter initialEntries={[`/ladder${SEARCH}`]}>
      <LadderPage />
    </MemoryRouter>,
  );
  const q = <T extends Element = HTMLElement>(sel: string) => view.container.querySelector<T>(sel);
  return { ...fake, view, q };
}

beforeEach(() => vi.mocked(loadEventMarkets).mockResolvedValue(EVENT));
afterEach(() => {
  resetLadderWindow();
  localStorage.clear();
});

describe('the head and the settings in a ladder window', () => {
  it('"," opens the dialog; while it is open the shortcuts are off; the overlay closes it', () => {
    const { q, trading } = mount();
    expect(q('[data-settings-overlay]')).toBeNull();
    fireEvent.keyDown(window, { key: ',' });
    expect(q('[data-settings-overlay]')).not.toBeNull();
    fireEvent.keyDown(window, { key: 'Delete' });
    expect(trading.cancelIds).not.toHaveBeenCalled();
    fireEvent.mouseDown(q('[data-settings-overlay]')!);
    expect(q('[data-settings-overlay]')).toBeNull();
  });

  it('the gear opens the dialog', () => {
    const { q } = mount();
    fireEvent.click(q('[data-btn="settings"]')!);
    expect(q('[role="dialog"]')).not.toBeNull();
  });

  it.each([
    ['the title bar', '.gt-titlebar'],
    ['the selection name', 'button.gt-selhdr-name'],
  ])('a right click on %s opens the market menu below the title bar; Escape closes it', async (_, target) => {
    const { q } = mount();
    expect(fireEvent.contextMenu(q(target)!)).toBe(false);
    await waitFor(() => expect(q('.gt-menu-anchor .gt-menu .gt-menu-group')).not.toBeNull());
    expect(q('.gt-menu-item[data-current="1"]')!.textContent).toContain('Alfa');
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(q('.gt-menu')).toBeNull();
  });

  it('the header shows the selection, the arrows stay out for a one-line market, the value mode goes to the layout', () => {
    const { q, deps } = mount();
    expect(q('button.gt-selhdr-name')!.textContent).toBe('Alfa');
    expect(q('.gt-setas')).toBeNull();
    fireEvent.click(q('.gt-sbtn')!);
    fireEvent.click(q('.gt-vmenu-item:nth-child(2)')!);
    expect(deps.readLayout().valueMode).toBe('stake');
  });
});
