import { fireEvent, render, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { TEXTS_PT } from '@app/texts';
import { readMarketFavorites } from '../favorites';
import { FavoriteScopePicker, MarketsSkinEditor, marketsPalette, readMarketsSkin, saveMarketsSkin } from './index';

const t = TEXTS_PT;
beforeEach(() => localStorage.clear());

describe('MarketsSkinEditor', () => {
  const palette = (id: 'suave' | 'escuro' | 'padrao') =>
    screen.getByRole('button', { name: new RegExp(t.mercadosCores.paletas[id].desc) });
  const row = (slot: string) => document.querySelector(`[data-slot="${slot}"]`) as HTMLElement;

  it('applies a palette, marks it active, and loses the mark when one colour changes', () => {
    render(<MarketsSkinEditor />);
    expect(palette('padrao').getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(palette('escuro'));
    expect(readMarketsSkin().colors).toEqual(marketsPalette('escuro').colors);
    expect(palette('escuro').getAttribute('aria-pressed')).toBe('true');
    fireEvent.change(within(row('odd')).getByDisplayValue('#243040'), { target: { value: '#000000' } });
    expect(readMarketsSkin().colors.odd).toBe('#000000');
    expect(palette('escuro').getAttribute('aria-pressed')).toBe('false');
  });

  it("shows the base colour without an override, and removes one slot's override with its button", () => {
    saveMarketsSkin({ colors: { azul: '#abc', liga: '#111111' } });
    render(<MarketsSkinEditor />);
    expect(within(row('azul')).getByDisplayValue('#aabbcc')).toBeTruthy();
    expect(within(row('papel')).getByDisplayValue('#ffffff')).toBeTruthy();
    expect(within(row('papel')).getByRole('button', { name: t.ladderConfig.skin.jaEstaNaFabrica })).toHaveProperty(
      'disabled',
      true,
    );
    fireEvent.click(within(row('azul')).getByRole('button', { name: t.ladderConfig.skin.voltarCorFabrica }));
    expect(readMarketsSkin().colors).toEqual({ liga: '#111111' });
    fireEvent.click(screen.getByRole('button', { name: t.ladderConfig.padrao }));
    expect(readMarketsSkin().colors).toEqual({});
  });
});

describe('FavoriteScopePicker', () => {
  it('marks the stored scope and stores the one chosen', () => {
    render(<FavoriteScopePicker />);
    const [jogo, tipo] = screen.getAllByRole('radio');
    expect([jogo.getAttribute('aria-checked'), tipo.getAttribute('aria-checked')]).toEqual(['true', 'false']);
    expect(tipo.textContent).toContain(t.mercados.escopoEmTodosOsJogos);
    fireEvent.click(tipo);
    expect(readMarketFavorites().escopo).toBe('tipo');
    expect(tipo.getAttribute('aria-checked')).toBe('true');
  });
});
