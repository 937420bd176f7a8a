/** Small glyphs of the ladder's buttons. */
const box = {
  viewBox: '0 0 9 9',
  width: 9,
  height: 9,
  fill: 'none',
  stroke: 'currentColor',
  strokeWidth: 1.3,
  'aria-hidden': true,
} as const;

export const ChevronIcon = ({ up }: { up: boolean }) => (
  <svg {...box}>
    <path d={up ? 'M1.5 6L4.5 3L7.5 6' : 'M1.5 3L4.5 6L7.5 3'} />
  </svg>
);
export const PinIcon = () => (
  <svg {...box}>
    <path d="M3 1h3M4.5 1v4M2 5h5M4.5 5v3.5" />
  </svg>
);
export const PlayIcon = () => (
  <svg {...box} fill="currentColor" stroke="none">
    <path d="M2 1L8 4.5L2 8Z" />
  </svg>
);
export const StopIcon = () => (
  <svg {...box} fill="currentColor" stroke="none">
    <rect x="1.5" y="1.5" width="6" height="6" />
  </svg>
);
export const CopyIcon = () => (
  <svg {...box}>
    <rect x="0.8" y="2.8" width="5" height="5.5" />
    <path d="M3 2.5V0.8h5.2v5.5H6" />
  </svg>
);
export const ChartIcon = () => (
  <svg {...box}>
    <path d="M0.8 8.2h7.5M1.5 6.5L3.5 4L5.5 5.5L8 1.5" />
  </svg>
);
export const SpeakerIcon = ({ on }: { on: boolean }) => (
  <svg {...box}>
    <path d="M1 3.5h1.8L5 1.5v6L2.8 5.5H1Z" fill="currentColor" />
    {on ? <path d="M6.3 3a2 2 0 0 1 0 3M7.3 2a3.4 3.4 0 0 1 0 5" /> : <path d="M6 3l2.5 3M8.5 3L6 6" />}
  </svg>
);
export const GearIcon = () => (
  <svg {...box}>
    <circle cx="4.5" cy="4.5" r="1.6" />
    <path d="M4.5 0.5v1.5M4.5 7v1.5M0.5 4.5h1.5M7 4.5h1.5M1.7 1.7l1 1M6.3 6.3l1 1M1.7 7.3l1-1M6.3 2.7l1-1" />
  </svg>
);
export const CrossIcon = () => (
  <svg {...box} width={7} height={7}>
    <path d="M1.5 1.5L7.5 7.5M7.5 1.5L1.5 7.5" />
  </svg>
);
