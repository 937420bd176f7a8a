/**
 * The bar behind a back or lay cell's size, as wide as the level's share of
 * the deepest one. Its width is an ordinary inline property, not a custom
 * one read by a pseudo-element: the engine's page process grows by about a
 * megabyte a second, and never gives it back, while a custom property is set
 * to new values at a streaming ladder's rate. A plain width stays flat.
 */
export function DepthBar({ percent }: { percent: number }) {
  return <i className="gt-depth" aria-hidden="true" style={{ width: `${percent}%` }} />;
}
