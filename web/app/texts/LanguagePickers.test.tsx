import { fireEvent, render, screen } from '@testing-library/react';
import { LanguageChips, LanguageSection, LanguageSwitch } from '@app/texts';

beforeEach(() => localStorage.clear());

describe.each([
  ['LanguageChips', LanguageChips],
  ['LanguageSwitch', LanguageSwitch],
  ['LanguageSection', LanguageSection],
])('%s', (_name, Picker) => {
  it('marks the stored language and stores the one pressed', () => {
    render(<Picker />);
    const pt = screen.getByTitle('Português (Brasil)');
    const en = screen.getByTitle('English');
    expect(pt.getAttribute('aria-pressed')).toBe('true');
    expect(en.getAttribute('aria-pressed')).toBe('false');

    fireEvent.click(en);
    expect(JSON.parse(localStorage.getItem('velatrix_lang')!)).toEqual({ lang: 'en' });
    expect(en.getAttribute('aria-pressed')).toBe('true');
    expect(pt.getAttribute('aria-pressed')).toBe('false');
  });
});

it('the section and the switch are labelled in the chosen language', () => {
  localStorage.setItem('velatrix_lang', '{"lang":"en"}');
  render(
    <>
      <LanguageSection />
      <LanguageSwitch />
      <LanguageChips />
    </>,
  );
  expect(screen.getByRole('heading').textContent).toBe('Language');
  expect(screen.getByRole('group', { name: 'Language' })).toBeTruthy();
  expect(screen.getAllByTitle('Change language')).toHaveLength(2);
});
