import { BrowserRouter } from 'react-router';
import { AppRoutes } from './AppRoutes';
import { ThemeProvider } from './theme';

/** What every window mounts. */
export function AppRoot() {
  return (
    <ThemeProvider>
      <BrowserRouter>
        <AppRoutes />
      </BrowserRouter>
    </ThemeProvider>
  );
}
