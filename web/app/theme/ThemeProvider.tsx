import { createContext, useContext, useLayoutEffect, useRef, type ReactNode } from 'react';
import { ladderSkinCssVars, useLadderSkin } from './skin';

export type UiMode = 'classic';

export interface ThemeValue {
  mode: UiMode;
}

export const ThemeContext = createContext<ThemeValue>({ mode: 'classic' });

const THEME: ThemeValue = { mode: 'classic' };

/** Marks the document as classic and keeps the ladder skin's properties on its root element. */
export function ThemeProvider({ children }: { children: ReactNode }) {
  const { skin } = useLadderSkin();
  const applied = useRef<string[]>([]);

  useLayoutEffect(() => {
    const root = document.documentElement;
    root.classList.add('classic');
    // Take off everything set for the last skin first: a slot reset must not leave its old colour.
    for (const name of applied.current) root.style.removeProperty(name);
    const vars = ladderSkinCssVars(skin);
    for (const [name, value] of Object.entries(vars)) root.style.setProperty(name, value);
    applied.current = Object.keys(vars);
  }, [skin]);

  useLayoutEffect(
    () => () => {
      for (const name of applied.current) document.documentElement.style.removeProperty(name);
      applied.current = [];
    },
    [],
  );

  return <ThemeContext.Provider value={THEME}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeValue {
  return useContext(ThemeContext);
}
