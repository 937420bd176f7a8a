import { normaliseTermsAcceptance, TERMS_VERSION, termsAccepted, termsStore } from './terms';

describe('the stored acceptance', () => {
  it.each([
    [null, { version: '', acceptedAt: 0 }],
    ['texto', { version: '', acceptedAt: 0 }],
    [{ version: 7, acceptedAt: '1700000000000' }, { version: '', acceptedAt: 0 }],
    [{ version: '2026-07-29', acceptedAt: -5 }, { version: '2026-07-29', acceptedAt: 0 }],
    [{ version: '2026-07-29', acceptedAt: Infinity }, { version: '2026-07-29', acceptedAt: 0 }],
    [{ version: 'v'.repeat(40), acceptedAt: 1 }, { version: 'v'.repeat(32), acceptedAt: 1 }],
  ])('normalises %j', (stored, record) => {
    expect(normaliseTermsAcceptance(stored)).toEqual(record);
  });

  it.each([
    [{ version: TERMS_VERSION, acceptedAt: 1700000000000 }, true],
    [{ version: TERMS_VERSION, acceptedAt: 0 }, false],
    [{ version: '2025-01-01', acceptedAt: 1700000000000 }, false],
    [{ version: TERMS_VERSION + 'x'.repeat(30), acceptedAt: 1 }, false],
  ])('%j accepted: %s', (stored, accepted) => {
    expect(termsAccepted(normaliseTermsAcceptance(stored))).toBe(accepted);
  });

  it('reads the store under velatrix_terms by default', () => {
    localStorage.setItem('velatrix_terms', JSON.stringify({ version: TERMS_VERSION, acceptedAt: 5 }));
    expect(termsStore.key).toBe('velatrix_terms');
    expect(termsAccepted()).toBe(true);
    localStorage.setItem('velatrix_terms', '{broken');
    expect(termsAccepted()).toBe(true); // the last good record of this window
    localStorage.removeItem('velatrix_terms');
    expect(termsAccepted()).toBe(false);
  });
});
