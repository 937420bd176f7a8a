type Call = [string, ...number[]];

/** Records what the sounds schedule, as a table of tones. */
class FakeAudioContext {
  state: 'running' | 'suspended' = 'running';
  currentTime = 10;
  destination = {};
  calls: Call[] = [];
  resumes = 0;
  resume() {
    this.resumes += 1;
    this.state = 'running';
    return Promise.resolve();
  }
  createOscillator() {
    const calls = this.calls;
    const osc = {
      type: '',
      frequency: { setValueAtTime: (v: number, t: number) => calls.push(['freq', v, t]) },
      connect: () => undefined,
      start: (t: number) => calls.push(['start', t]),
      stop: (t: number) => calls.push(['stop', t]),
    };
    return osc;
  }
  createGain() {
    const calls = this.calls;
    return {
      gain: {
        setValueAtTime: (v: number, t: number) => calls.push(['gain', v, t]),
        linearRampToValueAtTime: (v: number, t: number) => calls.push(['linear', v, t]),
        exponentialRampToValueAtTime: (v: number, t: number) => calls.push(['exp', v, t]),
      },
      connect: () => undefined,
    };
  }
}

/** Groups the recorded calls into (frequency, delay, length, peak, stop after end) per tone. */
function toneTable(ctx: FakeAudioContext) {
  const rows: number[][] = [];
  for (let i = 0; i < ctx.calls.length; i += 6) {
    const [freq, gain0, linear, exp, start, stop] = ctx.calls.slice(i, i + 6);
    expect([freq[0], gain0[0], linear[0], exp[0], start[0], stop[0]]).toEqual(['freq', 'gain', 'linear', 'exp', 'start', 'stop']);
    const t0 = start[1];
    expect(gain0.slice(1)).toEqual([0, t0]);
    expect(linear[2] - t0).toBeCloseTo(0.012, 9);
    expect(exp[1]).toBe(0.0001);
    const round = (n: number) => Math.round(n * 1e6) / 1e6;
    rows.push([freq[1], round(t0 - 10), round(exp[2] - t0), linear[1], round(stop[1] - exp[2])]);
  }
  return rows;
}

async function loadSounds() {
  vi.resetModules();
  return import('@app/sounds');
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('sounds', () => {
  let contexts: FakeAudioContext[] = [];
  const lastContext = () => contexts[contexts.length - 1];
  beforeEach(() => {
    contexts = [];
    const Tracked = class extends FakeAudioContext {
      constructor() {
        super();
        contexts.push(this);
      }
    };
    vi.stubGlobal('AudioContext', Tracked);
  });

  it.each([
    [
      'playFillSound',
      [
        [880, 0, 0.09, 0.14, 0.02],
        [1318.5, 0.075, 0.11, 0.12, 0.02],
      ],
    ],
    [
      'playCloseSound',
      [
        [1318.5, 0, 0.09, 0.13, 0.02],
        [783.99, 0.075, 0.13, 0.12, 0.02],
      ],
    ],
    [
      'playAlertSound',
      [
        [523.25, 0, 0.1, 0.1, 0.02],
        [523.25, 0.16, 0.12, 0.1, 0.02],
      ],
    ],
    [
      'playTestSound',
      [
        [880, 0, 0.09, 0.14, 0.02],
        [1318.5, 0.075, 0.11, 0.12, 0.02],
      ],
    ],
  ] as const)('%s plays its tones', async (name, want) => {
    const sounds = await loadSounds();
    sounds[name]();
    expect(toneTable(lastContext())).toEqual(want);
  });

  it('makes one context per window and resumes a suspended one before playing', async () => {
    const sounds = await loadSounds();
    sounds.playFillSound();
    lastContext().state = 'suspended';
    sounds.playCloseSound();
    expect(contexts).toHaveLength(1);
    expect(lastContext().resumes).toBe(1);
    await Promise.resolve();
    await Promise.resolve();
    expect(lastContext().calls.filter((c) => c[0] === 'start')).toHaveLength(4);
  });

  it('falls back to the prefixed constructor', async () => {
    vi.stubGlobal('AudioContext', undefined);
    const Prefixed = class extends FakeAudioContext {
      constructor() {
        super();
        contexts.push(this);
      }
    };
    vi.stubGlobal('webkitAudioContext', Prefixed);
    const sounds = await loadSounds();
    sounds.playAlertSound();
    expect(contexts).toHaveLength(1);
  });

  it('stays silent without an audio context, or when making or resuming it fails', async () => {
    vi.stubGlobal('AudioContext', undefined);
    vi.stubGlobal('webkitAudioContext', undefined);
    const none = await loadSounds();
    expect(() => none.playFillSound()).not.toThrow();

    vi.stubGlobal(
      'AudioContext',
      class {
        constructor() {
          throw new Error('no device');
        }
      },
    );
    const broken = await loadSounds();
    expect(() => broken.playFillSound()).not.toThrow();

    const Refusing = class extends FakeAudioContext {
      constructor() {
        super();
        this.state = 'suspended';
        contexts.push(this);
      }
      resume() {
        return Promise.reject(new Error('not allowed'));
      }
    };
    vi.stubGlobal('AudioContext', Refusing);
    const refused = await loadSounds();
    refused.playFillSound();
    await Promise.resolve();
    await Promise.resolve();
    expect(lastContext().calls).toEqual([]);
  });
});
