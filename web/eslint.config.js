// Lint of the interface: type-aware checks where a slip costs money (a
// promise nobody awaits, a cast that hides nothing), the rules of hooks, and
// the one-way dependency of the areas: app <- account <- market <- ladder.
import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';

const AREAS = ['app', 'account', 'market', 'ladder'];

const BOUNDARY = 'Areas depend one way: app <- account <- market <- ladder.';

/** An import of any of `areas`, by alias or by relative path. */
const areaPattern = (areas) => `^(@(${areas.join('|')})(/|$)|(\\.\\./)+(${areas.join('|')})(/|$))`;

/** For each area but the last, the areas above it, which it must not import (statically or lazily). */
const boundaries = AREAS.slice(0, -1).map((area, i) => {
  const above = areaPattern(AREAS.slice(i + 1));
  return {
    files: [`${area}/**/*.{ts,tsx}`],
    // The route table and the settings page compose pages from every area.
    ignores: area === 'app' ? ['app/AppRoutes.tsx', 'app/settings/**'] : [],
    rules: {
      'no-restricted-imports': ['error', { patterns: [{ regex: above, message: BOUNDARY }] }],
      'no-restricted-syntax': [
        'error',
        { selector: `ImportExpression[source.value=/${above.replaceAll('/', '\\/')}/]`, message: BOUNDARY },
      ],
    },
  };
});

const WINDOW_ZONE =
  'Ladder features reach the window state in ladder/state; the window (controller, dependencies, instance) composes them and stays above.';

/** An import of the ladder window, by alias or by relative path. */
const ladderWindow = '^(@ladder/window(/|$)|(\\.\\./)+window(/|$)|\\./window(/|$))';

// The page composes the window, the wiring puts a feature behind the window's seams, and a test builds a window.
const windowZone = {
  files: ['ladder/**/*.{ts,tsx}'],
  ignores: ['ladder/window/**', 'ladder/LadderPage.tsx', 'ladder/*/wire.ts', 'ladder/**/*.test.{ts,tsx}'],
  rules: {
    'no-restricted-imports': ['error', { patterns: [{ regex: ladderWindow, message: WINDOW_ZONE }] }],
    'no-restricted-syntax': [
      'error',
      { selector: `ImportExpression[source.value=/${ladderWindow.replaceAll('/', '\\/')}/]`, message: WINDOW_ZONE },
    ],
  },
};

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**'] },
  {
    files: ['**/*.{ts,tsx}'],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: {
      parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname },
    },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      '@typescript-eslint/no-floating-promises': [
        'error',
        // React's act runs its callback at once; its thenable is there for async callbacks only.
        {
          allowForKnownSafeCalls: [
            { from: 'package', name: 'act', package: '@testing-library/react' },
            { from: 'package', name: 'act', package: 'react' },
          ],
        },
      ],
      '@typescript-eslint/no-unnecessary-type-assertion': 'error',
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      // The compiler checks unused names already; a leading underscore marks one kept on purpose.
      '@typescript-eslint/no-unused-vars': [
        'error',
        { args: 'after-used', argsIgnorePattern: '^_', varsIgnorePattern: '^_', caughtErrors: 'none' },
      ],
      // Registries such as the diagnostics tag map start empty and grow by declaration merging.
      '@typescript-eslint/no-empty-object-type': ['error', { allowInterfaces: 'always' }],
      '@typescript-eslint/no-unused-expressions': ['error', { allowShortCircuit: true, allowTernary: true }],
    },
  },
  ...boundaries,
  windowZone,
);
