import { act, render, screen } from '@testing-library/react';
import { TEXTS_EN, TEXTS_PT, currentLocale, currentTexts, setLang, useLang, useTexts } from '@app/texts';

function Probe() {
  const t = useTexts();
  const { lang } = useLang();
  return (
    <p>
      {lang}:{t.regiao.entendi}
    </p>
  );
}

beforeEach(() => localStorage.clear());

describe('language store', () => {
  it.each([
    ['nothing stored', null],
    ['another language', '{"lang":"es"}'],
    ['an empty record', '{}'],
    ['invalid JSON', '{lang:'],
    ['a code in another case', '{"lang":"EN"}'],
  ])('reads Portuguese from %s', (_name, raw) => {
    if (raw !== null) localStorage.setItem('velatrix_lang', raw);
    expect(currentTexts()).toBe(TEXTS_PT);
    expect(currentLocale()).toBe('pt-BR');
  });

  it('reads English only from exactly "en"', () => {
    localStorage.setItem('velatrix_lang', '{"lang":"en"}');
    expect(currentTexts()).toBe(TEXTS_EN);
    expect(currentLocale()).toBe('en-US');
    expect(currentLocale('pt')).toBe('pt-BR');
  });

  it('stores the normalised choice and redraws the views of this window', () => {
    render(<Probe />);
    expect(screen.getByText('pt:Entendi')).toBeTruthy();
    act(() => setLang('en'));
    expect(screen.getByText('en:Got it')).toBeTruthy();
    expect(JSON.parse(localStorage.getItem('velatrix_lang')!)).toEqual({ lang: 'en' });
  });

  it('follows a choice written by another window', () => {
    render(<Probe />);
    act(() => {
      localStorage.setItem('velatrix_lang', '{"lang":"en"}');
      window.dispatchEvent(new StorageEvent('storage', { key: 'velatrix_lang' }));
    });
    expect(screen.getByText('en:Got it')).toBeTruthy();
  });

  it('keeps a choice that storage refused for this window', () => {
    const refuse = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    setLang('en');
    expect(currentTexts()).toBe(TEXTS_EN);
    refuse.mockRestore();
    setLang('pt');
  });

  it('keeps a text built before a switch in the language it was built in', () => {
    const title = currentTexts().ladder.avisos.saldo.titulo;
    setLang('en');
    expect(title).toBe('Saldo insuficiente');
    expect(currentTexts().ladder.avisos.saldo.titulo).toBe('Not enough balance');
  });
});
