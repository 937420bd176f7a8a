import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { TermsCheckbox } from './TermsDialog';
import { acceptTerms, setTermsLang, TERMS_LINKS, termsAccepted, termsStore } from './terms';
import { openExternalUrl } from './external';

vi.mock('./external', () => ({ openExternalUrl: vi.fn(async () => true) }));

beforeEach(() => {
  localStorage.clear();
  termsStore.save({ version: '', acceptedAt: 0 });
  setTermsLang('pt');
  vi.mocked(openExternalUrl).mockClear();
});

const box = () => screen.getByRole('checkbox', { hidden: true });
const openDialog = () => fireEvent.click(screen.getByRole('button', { name: 'termos de uso' }));

describe('the terms check box', () => {
  it('the link opens the dialog without ticking; close changes nothing', () => {
    render(<TermsCheckbox />);
    openDialog();
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByText('Termos de uso')).toBeTruthy();
    expect(box()).toHaveProperty('checked', false);
    fireEvent.click(within(dialog).getAllByRole('button', { name: 'Fechar' }).at(-1)!);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(box()).toHaveProperty('checked', false);
    expect(termsAccepted()).toBe(false);
  });

  it('accepting in the dialog ticks the box and closes it', () => {
    render(<TermsCheckbox />);
    openDialog();
    fireEvent.click(screen.getByRole('button', { name: 'Li e aceito' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(box()).toHaveProperty('checked', true);
    expect(termsAccepted()).toBe(true);
  });

  it('ticking accepts; a ticked box stays ticked when clicked; the accepted line writes the time as toLocaleString does', () => {
    render(<TermsCheckbox />);
    fireEvent.click(box());
    expect(box()).toHaveProperty('checked', true);
    const at = termsStore.read().acceptedAt;
    fireEvent.click(box());
    expect(box()).toHaveProperty('checked', true);
    expect(termsStore.read().acceptedAt).toBe(at);
    expect(screen.getByTestId('terms-accepted-at').textContent).toBe(`Aceito em ${new Date(at).toLocaleString()}.`);
  });

  it('follows an acceptance saved elsewhere', () => {
    render(<TermsCheckbox />);
    act(() => acceptTerms(1_700_000_000_000));
    expect(box()).toHaveProperty('checked', true);
  });
});

describe('the terms dialog', () => {
  it('switching the reading language in the dialog draws it again in that language', () => {
    render(<TermsCheckbox />);
    openDialog();
    const dialog = screen.getByRole('dialog');
    fireEvent.click(within(dialog).getByRole('button', { name: 'ES' }));
    expect(within(dialog).getByText('Términos de uso')).toBeTruthy();
    expect(within(dialog).getByText(/^1\. Qué es Velatrix$/)).toBeTruthy();
    expect(within(dialog).getByRole('button', { name: 'ES' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(within(dialog).getByRole('button', { name: 'EN' }));
    expect(within(dialog).getByText('I have read and accept')).toBeTruthy();
    expect(screen.getByText('I have read and accept the')).toBeTruthy();
    expect(localStorage.getItem('velatrix_terms_lang')).toContain('en');
  });

  it('the links go to the system browser and the page stays where it is', () => {
    const before = window.location.href;
    render(<TermsCheckbox />);
    openDialog();
    const links = within(screen.getByRole('dialog')).getAllByRole('link');
    expect(links.map((l) => l.textContent)).toEqual([
      'Termos de uso da Polymarket',
      'Política de privacidade da Polymarket',
      'Restrições geográficas (central de ajuda)',
    ]);
    for (const link of links) expect(fireEvent.click(link)).toBe(false); // default action prevented
    expect(vi.mocked(openExternalUrl).mock.calls.map((c) => c[0])).toEqual([...TERMS_LINKS]);
    expect(window.location.href).toBe(before);
    expect(screen.getByText('Versão do texto: 2026-07-29')).toBeTruthy();
  });
});
