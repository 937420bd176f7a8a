import { Suspense, type ComponentType } from 'react';
import { render, screen } from '@testing-library/react';
import { routePage } from './routePage';

const Shown = () => <p>the page</p>;

/** Renders `Page` under a boundary whose fallback counts how often it was drawn. */
function renderUnderBoundary(Page: ComponentType) {
  const fallbacks = vi.fn();
  function Fallback() {
    fallbacks();
    return null;
  }
  render(
    <Suspense fallback={<Fallback />}>
      <Page />
    </Suspense>,
  );
  return fallbacks;
}

describe('routePage', () => {
  it('draws a preloaded page in the first render, never its fallback', async () => {
    const Page = routePage(async () => Shown);
    await Page.preload();
    const fallbacks = renderUnderBoundary(Page);
    expect(screen.getByText('the page')).toBeTruthy();
    expect(fallbacks).not.toHaveBeenCalled();
  });

  it('suspends until its chunk is in when it was not preloaded, and loads it once', async () => {
    let arrive: (page: ComponentType) => void = () => {};
    const load = vi.fn(() => new Promise<ComponentType>((r) => (arrive = r)));
    const Page = routePage(load);
    const fallbacks = renderUnderBoundary(Page);
    expect(fallbacks).toHaveBeenCalled();
    expect(screen.queryByText('the page')).toBeNull();
    void Page.preload();
    arrive(Shown);
    expect(await screen.findByText('the page')).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(1);
  });
});
