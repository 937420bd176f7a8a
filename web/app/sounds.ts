/**
 * The ladder's short tones, generated on one audio context per window that
 * is made on first use. Without an audio device or context the sounds are
 * silently skipped.
 */

type Tone = readonly [frequencyHz: number, delayS: number, lengthS: number, peakGain: number];

const FILL: readonly Tone[] = [
  [880, 0, 0.09, 0.14],
  [1318.5, 0.075, 0.11, 0.12],
];
const CLOSE: readonly Tone[] = [
  [1318.5, 0, 0.09, 0.13],
  [783.99, 0.075, 0.13, 0.12],
];
const ALERT: readonly Tone[] = [
  [523.25, 0, 0.1, 0.1],
  [523.25, 0.16, 0.12, 0.1],
];

const ATTACK_S = 0.012;
const FLOOR_GAIN = 0.0001;
const STOP_TAIL_S = 0.02;

type AudioContextCtor = new () => AudioContext;

declare global {
  interface Window {
    webkitAudioContext?: AudioContextCtor;
  }
}

let context: AudioContext | null = null;

function audioContext(): AudioContext | null {
  if (context) return context;
  if (typeof window === 'undefined') return null;
  const Ctor: AudioContextCtor | undefined = window.AudioContext ?? window.webkitAudioContext;
  if (!Ctor) return null;
  try {
    context = new Ctor();
  } catch {
    return null;
  }
  return context;
}

function tone(ctx: AudioContext, [frequency, delay, length, peak]: Tone): void {
  const start = ctx.currentTime + delay;
  const osc = ctx.createOscillator();
  const gain = ctx.createGain();
  osc.type = 'sine';
  osc.frequency.setValueAtTime(frequency, start);
  gain.gain.setValueAtTime(0, start);
  gain.gain.linearRampToValueAtTime(peak, start + ATTACK_S);
  gain.gain.exponentialRampToValueAtTime(FLOOR_GAIN, start + length);
  osc.connect(gain);
  gain.connect(ctx.destination);
  osc.start(start);
  osc.stop(start + length + STOP_TAIL_S);
}

function playTones(tones: readonly Tone[]): Promise<void> {
  const ctx = audioContext();
  if (!ctx) return Promise.resolve();
  const schedule = () => {
    try {
      for (const t of tones) tone(ctx, t);
    } catch {
      // A context that stopped working plays nothing.
    }
  };
  if (ctx.state !== 'suspended') {
    schedule();
    return Promise.resolve();
  }
  let resumed: Promise<void>;
  try {
    resumed = ctx.resume();
  } catch {
    return Promise.resolve();
  }
  return resumed.then(schedule, () => undefined);
}

/** A buy fill. */
export function playFillSound(): void {
  void playTones(FILL);
}

/** A sale or a close. */
export function playCloseSound(): void {
  void playTones(CLOSE);
}

/** Resting orders went stale. */
export function playAlertSound(): void {
  void playTones(ALERT);
}

/** The ladder's sound was switched on. */
export function playTestSound(): void {
  void playTones(FILL);
}
