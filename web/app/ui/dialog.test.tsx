import { render, screen } from '@testing-library/react';
import { Dialog, DialogContent, DialogTitle } from './dialog';

afterEach(() => localStorage.clear());

describe('the dialog kit', () => {
  it.each([
    ['pt', 'Fechar'],
    ['en', 'Close'],
  ])('names its close button in the current language (%s: %s)', (lang, name) => {
    localStorage.setItem('velatrix_lang', JSON.stringify({ lang }));
    render(
      <Dialog open>
        <DialogContent aria-describedby={undefined}>
          <DialogTitle>Título</DialogTitle>
        </DialogContent>
      </Dialog>,
    );
    expect(screen.getByRole('button', { name })).toBeTruthy();
  });
});
