import { readFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { describe, expect, it } from 'vitest';

// The EVM library must stay out of the start-up bundle: modules that the
// pages import statically may reach it only through the kit's dynamic import.
const here = `${dirname(__filename)}/`;
const STATIC_IMPORT = /^(?:import|export)\s+(?!type\b)[^;]*?from\s+'([^']+)'/gms;

function staticImports(file: string): string[] {
  const text = readFileSync(`${here}${file}.ts`, 'utf8');
  return [...text.matchAll(STATIC_IMPORT)].map((m) => m[1]);
}

function reachesViem(file: string, seen = new Set<string>()): string | null {
  if (seen.has(file)) return null;
  seen.add(file);
  for (const spec of staticImports(file)) {
    if (spec === 'viem' || spec.startsWith('viem/')) return file;
    if (spec.startsWith('./')) {
      const hit = reachesViem(spec.slice(2), seen);
      if (hit) return `${file} → ${hit}`;
    }
  }
  return null;
}

describe('lazy signing chunk', () => {
  it.each([
    'vault',
    'clock',
    'credentials',
    'localSigner',
    'account',
    'signingContext',
    'orderRequests',
    'signingModules',
    'walletBatch',
    'batchSigner',
  ])('%s does not import the EVM library statically', (file) => expect(reachesViem(file)).toBeNull());

  it('sees the library behind the kit', () => expect(reachesViem('signingKit')).not.toBeNull());
});
