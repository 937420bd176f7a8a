import './styles.css';
// The diagnostics log counts from the moment this script loads.
import './diag';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppRoot } from './AppRoot';
import { preloadPageOf } from './AppRoutes';
import { sweepExpiredCaches } from './prefs';

sweepExpiredCaches();

const root = createRoot(document.getElementById('root')!);
// The window's own page is in before the first render, which then draws it.
void preloadPageOf(window.location.pathname).then(() =>
  root.render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  ),
);
