import { act, render, waitFor } from '@testing-library/react';
import { MemoryRouter, useLocation, useNavigate } from 'react-router';
import { AppRoutes } from './AppRoutes';
import { TERMS_VERSION } from './terms';
import { toast } from './toast';

type Answer = boolean | 'refuse';

// A route's page is its own chunk, and the location moves only once that chunk has loaded: on a busy
// machine the markets page's module graph takes longer than waitFor's default second to load.
const PAGE_LOAD = { timeout: 10_000 };

function installShell(answers: Record<string, Answer>) {
  const asked: string[] = [];
  window.__velatrixShell = {
    label: 'main',
    invoke: (name) => {
      asked.push(name);
      const a = answers[name];
      return a === 'refuse' ? Promise.reject('Platform secure storage failure: Windows error code 5') : Promise.resolve(a);
    },
    listen: () => () => {},
  };
  return asked;
}

function acceptTermsInStorage(accepted: boolean) {
  if (accepted) localStorage.setItem('velatrix_terms', JSON.stringify({ version: TERMS_VERSION, acceptedAt: 1700000000000 }));
  else localStorage.removeItem('velatrix_terms');
}

function renderAt(entries: string[], asked: string[] = []) {
  // `askedBeforeLeaving`: the calls made while "/" was shown, before the next page's own reads.
  const seen = { path: '', back: () => {}, askedBeforeLeaving: undefined as number | undefined };
  function Where() {
    const location = useLocation();
    const navigate = useNavigate();
    seen.path = location.pathname;
    if (location.pathname !== '/' && seen.askedBeforeLeaving === undefined) seen.askedBeforeLeaving = asked.length;
    seen.back = () => navigate(-1);
    return null;
  }
  const view = render(
    <MemoryRouter initialEntries={entries} initialIndex={entries.length - 1}>
      <AppRoutes />
      <Where />
    </MemoryRouter>,
  );
  return { seen, view };
}

afterEach(() => {
  delete window.__velatrixShell;
  localStorage.clear();
});

describe('HomeRedirect', () => {
  it.each<[string, Answer, Answer, boolean, string, string[]]>([
    ['nothing armed', false, false, true, '/settings', ['has_signing_key']],
    ['key armed, credentials missing', true, false, true, '/settings', ['has_signing_key', 'has_l2_creds']],
    ['terms not accepted', true, true, false, '/settings', ['has_signing_key', 'has_l2_creds']],
    ['the key query refused', 'refuse', true, true, '/settings', ['has_signing_key']],
    ['the credentials query refused', true, 'refuse', true, '/settings', ['has_signing_key', 'has_l2_creds']],
    ['everything ready', true, true, true, '/markets', ['has_signing_key', 'has_l2_creds']],
  ])('%s: lands on the right page', async (_case, key, creds, terms, target, askedInOrder) => {
    const asked = installShell({ has_signing_key: key, has_l2_creds: creds });
    acceptTermsInStorage(terms);
    const { seen } = renderAt(['/'], asked);
    await waitFor(() => expect(seen.path).toBe(target), PAGE_LOAD);
    // Strict mode and re-renders may ask twice; the order and the stop at the first false hold.
    expect([...new Set(asked.slice(0, seen.askedBeforeLeaving))]).toEqual(askedInOrder);
  });

  it('counts a missing shell as not ready', async () => {
    acceptTermsInStorage(true);
    const { seen } = renderAt(['/']);
    await waitFor(() => expect(seen.path).toBe('/settings'), PAGE_LOAD);
  });

  it('replaces the home entry, so going back skips "/"', async () => {
    installShell({ has_signing_key: true, has_l2_creds: true });
    acceptTermsInStorage(true);
    const { seen } = renderAt(['/settings', '/']);
    await waitFor(() => expect(seen.path).toBe('/markets'), PAGE_LOAD);
    act(() => seen.back());
    await waitFor(() => expect(seen.path).toBe('/settings'), PAGE_LOAD);
  });
});

describe('the route table', () => {
  it.each(['/nada', '/Markets', '/ladder/extra', '/settings/x'])('sends %s to "/" and on from there', async (path) => {
    const { seen } = renderAt([path]);
    await waitFor(() => expect(seen.path).toBe('/settings'), PAGE_LOAD);
  });

  // A ladder window shows its notifications in its own status bar instead of the corner.
  it.each([
    ['/markets', true, false],
    ['/settings', true, false],
    ['/ladder', false, true],
  ])('on %s the corner toasts are drawn: %s, the ladder status bar: %s', async (path, corner, strip) => {
    const { view, seen } = renderAt([path + '?token=1']);
    expect(seen.path).toBe(path);
    // The ladder page comes in a chunk of its own: the toast is raised once it is drawn.
    if (strip) await waitFor(() => expect(view.container.querySelector('[data-ladder]')).not.toBeNull(), { timeout: 15_000 });
    act(() => void toast({ title: 'aviso' }));
    const shown = view.queryAllByText('aviso');
    expect(shown.some((el) => el.closest('ol') !== null)).toBe(corner);
    expect(shown.some((el) => el.closest('[data-ladder]') !== null)).toBe(strip);
  });
});
