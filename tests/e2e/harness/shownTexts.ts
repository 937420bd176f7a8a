import type { Page } from 'playwright-core';

/**
 * Records every text a page puts on screen from the moment it runs: notifications show one at
 * a time and go after a few seconds, so on a loaded machine a poll of the screen alone can miss
 * one. Runs in the page, as an init script of the context or evaluated on an open page.
 */
export function recordShownTexts(): void {
  const seen: string[] = [];
  (window as unknown as { __seenTexts: string[] }).__seenTexts = seen;
  new MutationObserver((records) => {
    for (const r of records) {
      if (r.type === 'characterData') seen.push(r.target.textContent ?? '');
      for (const n of r.addedNodes) seen.push(n.textContent ?? '');
    }
  }).observe(document, { childList: true, subtree: true, characterData: true });
}

/** How many of the recorded texts hold `text`. */
export const shown = (page: Page, text: string): Promise<number> =>
  page.evaluate((t) => (window as unknown as { __seenTexts: string[] }).__seenTexts.filter((x) => x.includes(t)).length, text);
