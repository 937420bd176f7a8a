import './styles.css';
// The diagnostics log counts from the moment this script loads.
import './diag';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppRoot } from './AppRoot';
import { sweepExpiredCaches } from './prefs';

sweepExpiredCaches();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <AppRoot />
  </StrictMode>,
);
