/** A miniature of the markets window, drawn with the skin's own custom properties. */
import { useTexts } from '@app/texts';
import { marketsSkinCssVars, type MarketsSkin } from './skin';

// Sample rows of the miniature: proper names and figures, not interface texts.
const SAMPLE = {
  league: 'Premier League',
  game: 'Arsenal × Chelsea',
  gameTime: '16:30',
  liveGame: 'Flamengo × Palmeiras',
  selections: [
    ['Arsenal', '2.10'],
    ['Chelsea', '3.40'],
  ],
  games: 42,
  profit: '+12.40',
  loss: '−3.75',
} as const;

export function MarketsSkinPreview({ skin }: { skin: MarketsSkin }) {
  const t = useTexts();
  return (
    <div
      className="mk-scope w-full max-w-[360px] overflow-hidden rounded-sm text-[11px]"
      style={{
        ...marketsSkinCssVars(skin),
        border: '1px solid var(--gt-border)',
        background: 'var(--mk-papel)',
        color: 'var(--mk-texto)',
      }}
      data-testid="markets-skin-preview"
      aria-hidden="true"
    >
      <div
        className="px-2 py-1 font-bold"
        style={{
          background: 'linear-gradient(to bottom, var(--gt-title-a), var(--gt-title-b) 55%, var(--gt-title-c))',
          color: 'var(--mk-sobre-azul)',
        }}
      >
        {t.mercados.titulo}
      </div>
      <div className="flex gap-1 px-2 py-1" style={{ background: 'var(--mk-barra)', borderBottom: '1px solid var(--mk-borda)' }}>
        <span className="rounded-sm px-1.5" style={{ background: 'var(--mk-azul)', color: 'var(--mk-sobre-azul)' }}>
          {t.categorias.sports}
        </span>
        <span className="rounded-sm px-1.5" style={{ border: '1px solid var(--mk-borda)' }}>
          {t.categorias.politics}
        </span>
      </div>
      <div className="mk-node mk-node-sport px-2 py-0.5 font-bold">{t.esportes.soccer}</div>
      <div className="mk-node flex items-center gap-1 px-2 py-0.5">
        <span style={{ color: 'var(--mk-favorito)' }}>★</span>
        <span className="font-semibold">{SAMPLE.league}</span>
      </div>
      <div className="flex items-center gap-2 px-2 py-0.5" style={{ borderBottom: '1px solid var(--mk-filete)' }}>
        <span style={{ color: 'var(--mk-estrela-off)' }}>☆</span>
        <span className="flex-1">{SAMPLE.game}</span>
        <span style={{ color: 'var(--mk-hora)' }}>
          {t.config.coresMercados.previewHoje} {SAMPLE.gameTime}
        </span>
      </div>
      <div
        className="flex items-center gap-2 px-2 py-0.5"
        style={{ borderBottom: '1px solid var(--mk-filete)', background: 'var(--mk-hover)' }}
      >
        <span style={{ color: 'var(--mk-estrela-off)' }}>☆</span>
        <span className="flex-1">{SAMPLE.liveGame}</span>
        <span className="font-bold" style={{ color: 'var(--mk-ao-vivo)' }}>
          {t.mercados.aoVivo}
        </span>
      </div>
      <div className="flex gap-1 px-2 py-1">
        {SAMPLE.selections.map(([name, odd]) => (
          <span
            key={name}
            className="flex flex-1 justify-between rounded-sm px-1.5"
            style={{ background: 'var(--mk-odd)', border: '1px solid var(--mk-odd-borda)', color: 'var(--mk-odd-ink)' }}
          >
            <span>{name}</span>
            <b>{odd}</b>
          </span>
        ))}
      </div>
      <div
        className="flex gap-3 px-2 py-0.5"
        style={{ background: 'var(--mk-barra)', borderTop: '1px solid var(--mk-borda)', color: 'var(--mk-texto-fraco)' }}
      >
        <span className="flex-1">{t.mercados.jogosContagem(SAMPLE.games)}</span>
        <span style={{ color: 'var(--mk-lucro)' }}>{SAMPLE.profit}</span>
        <span style={{ color: 'var(--mk-prejuizo)' }}>{SAMPLE.loss}</span>
      </div>
    </div>
  );
}
