import { afterEach, describe, expect, it, vi } from 'vitest';
import { LADDER_SIGNAL_KEY, broadcastLadderSignal, listenLadderSignal } from './signal';

const storageEvent = (newValue: string | null, key = LADDER_SIGNAL_KEY) =>
  window.dispatchEvent(new StorageEvent('storage', { key, newValue }));

describe('the ladder signal', () => {
  const stops: (() => void)[] = [];
  afterEach(() => stops.splice(0).forEach((s) => s()));

  it('runs a listener once per signal, whichever route brings it first', async () => {
    const centre = vi.fn();
    const other = vi.fn();
    stops.push(listenLadderSignal('centerAll', centre), listenLadderSignal('somethingElse', other));
    const sent = broadcastLadderSignal('centerAll');
    expect(sent.id).toMatch(/^\d+-\d+-[0-9a-z]{6}$/);
    expect(JSON.parse(localStorage.getItem(LADDER_SIGNAL_KEY)!)).toEqual(sent);
    // The sender's own listener hears its channel message.
    await vi.waitFor(() => expect(centre).toHaveBeenCalledTimes(1));
    // Another window's copy of the same signal by storage event.
    storageEvent(JSON.stringify(sent));
    expect(centre).toHaveBeenCalledTimes(1);
    // A new signal by storage only, and things that are not signals.
    storageEvent(JSON.stringify({ name: 'centerAll', id: 'x-1-abcdef' }));
    for (const v of ['{', 'null', JSON.stringify({ name: 'centerAll', id: 7 })]) storageEvent(v);
    storageEvent(JSON.stringify({ name: 'centerAll', id: 'y-1-abcdef' }), 'other_key');
    expect(centre).toHaveBeenCalledTimes(2);
    expect(other).not.toHaveBeenCalled();
    expect(broadcastLadderSignal('centerAll').id).not.toBe(sent.id);
  });
});
