import {
  acceptTerms,
  boldSpans,
  clearTerms,
  normaliseTermsAcceptance,
  normaliseTermsLang,
  TERMS_TEXTS,
  TERMS_VERSION,
  termsAccepted,
  termsStore,
} from './terms';

describe('the stored acceptance', () => {
  it.each([
    [null, { version: '', acceptedAt: 0 }],
    ['texto', { version: '', acceptedAt: 0 }],
    [
      { version: 7, acceptedAt: '1700000000000' },
      { version: '', acceptedAt: 0 },
    ],
    [
      { version: '2026-07-29', acceptedAt: -5 },
      { version: '2026-07-29', acceptedAt: 0 },
    ],
    [
      { version: '2026-07-29', acceptedAt: Infinity },
      { version: '2026-07-29', acceptedAt: 0 },
    ],
    [
      { version: 'v'.repeat(40), acceptedAt: 1 },
      { version: 'v'.repeat(32), acceptedAt: 1 },
    ],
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

describe('the reading language', () => {
  it.each([
    [{ lang: 'pt' }, 'pt'],
    [{ lang: 'en' }, 'en'],
    [{ lang: 'es' }, 'es'],
    [{ lang: 'fr' }, 'pt'],
    [{ lang: 'EN' }, 'pt'],
    [{ lang: 3 }, 'pt'],
    ['es', 'pt'],
    [null, 'pt'],
  ])('%j reads in %s', (stored, lang) => {
    expect(normaliseTermsLang(stored)).toEqual({ lang });
  });
});

describe('accepting and clearing', () => {
  it('accepts the current version at the given time and clears back to the default record', () => {
    acceptTerms(1_700_000_000_123);
    expect(termsStore.read()).toEqual({ version: TERMS_VERSION, acceptedAt: 1_700_000_000_123 });
    expect(termsAccepted()).toBe(true);
    clearTerms();
    expect(termsStore.read()).toEqual({ version: '', acceptedAt: 0 });
    expect(termsAccepted()).toBe(false);
  });
});

describe('bold spans', () => {
  it.each([
    ['plain', [{ text: 'plain', bold: false }]],
    [
      'a **b** c',
      [
        { text: 'a ', bold: false },
        { text: 'b', bold: true },
        { text: ' c', bold: false },
      ],
    ],
    ['**all**', [{ text: 'all', bold: true }]],
    [
      '**x**:**y**',
      [
        { text: 'x', bold: true },
        { text: ':', bold: false },
        { text: 'y', bold: true },
      ],
    ],
    ['an ** open one', [{ text: 'an ** open one', bold: false }]],
    [
      'a **b** c **d',
      [
        { text: 'a ', bold: false },
        { text: 'b', bold: true },
        { text: ' c **d', bold: false },
      ],
    ],
  ])('%j', (text, spans) => {
    expect(boldSpans(text)).toEqual(spans);
  });
});

describe('the terms texts', () => {
  const TITLES = {
    pt: [
      'O que é o Velatrix',
      'Você é responsável pelas suas ordens',
      'Restrições por país — leia com atenção',
      'Idade',
      'Sem garantia',
      'Seus dados',
      'Fontes oficiais',
    ],
    en: [
      'What Velatrix is',
      'Your orders are yours',
      'Country restrictions — read carefully',
      'Age',
      'No warranty',
      'Your data',
      'Official sources',
    ],
    es: [
      'Qué es Velatrix',
      'Tus órdenes son tuyas',
      'Restricciones por país — léelo con atención',
      'Edad',
      'Sin garantía',
      'Tus datos',
      'Fuentes oficiales',
    ],
  };
  const SHORT = {
    pt: [
      'Termos de uso',
      'Versão do texto',
      'Fechar',
      'Li e aceito',
      'Li e aceito os',
      'termos de uso',
      'Aceito em',
      'Aceite os termos para continuar.',
    ],
    en: [
      'Terms of use',
      'Text version',
      'Close',
      'I have read and accept',
      'I have read and accept the',
      'terms of use',
      'Accepted on',
      'Accept the terms to continue.',
    ],
    es: [
      'Términos de uso',
      'Versión del texto',
      'Cerrar',
      'He leído y acepto',
      'He leído y acepto los',
      'términos de uso',
      'Aceptado el',
      'Acepta los términos para continuar.',
    ],
  };
  const LINKS = {
    pt: ['Termos de uso da Polymarket', 'Política de privacidade da Polymarket', 'Restrições geográficas (central de ajuda)'],
    en: ['Polymarket Terms of Use', 'Polymarket Privacy Policy', 'Geographic restrictions (help center)'],
    es: ['Términos de uso de Polymarket', 'Política de privacidad de Polymarket', 'Restricciones geográficas (centro de ayuda)'],
  };
  // Sections with a bold span: 1 (not the exchange), 2's second paragraph, 3's three, 5 (as is), 6 (never sent).
  const BOLD = [[0], [1], [0, 1, 2], [], [0], [0], []];

  it.each(['pt', 'en', 'es'] as const)('%s: short texts, seven titled sections and their paragraphs', (lang) => {
    const t = TERMS_TEXTS[lang];
    const { heading, versionLabel, close, accept, checkbox, checkboxLink, acceptedAt, blocked } = t;
    expect([heading, versionLabel, close, accept, checkbox, checkboxLink, acceptedAt, blocked]).toEqual(SHORT[lang]);
    expect(t.linkLabels).toEqual(LINKS[lang]);
    expect(t.lead).toMatch(/3/);
    expect(t.sections.map((s) => s.title)).toEqual(TITLES[lang]);
    expect(t.sections.map((s) => s.paragraphs.length)).toEqual([1, 2, 3, 1, 2, 1, 1]);
    t.sections.forEach((s, i) =>
      s.paragraphs.forEach((p, j) => {
        const spans = boldSpans(p);
        expect(
          spans.some((x) => x.bold),
          `section ${i + 1} paragraph ${j + 1}`,
        ).toBe(BOLD[i].includes(j));
        // Every pair of asterisks became a span; nothing that looks like markup is left.
        expect(spans.map((x) => x.text).join('')).not.toMatch(/\*|<|>/);
      }),
    );
    expect(t.sections[6].paragraphs[0].endsWith(':')).toBe(true);
  });
});
