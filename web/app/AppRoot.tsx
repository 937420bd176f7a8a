import { BrowserRouter } from 'react-router';
import { AppRoutes } from './AppRoutes';

/** What every window mounts. The theme provider goes around the router, here. */
export function AppRoot() {
  return (
    <BrowserRouter>
      <AppRoutes />
    </BrowserRouter>
  );
}
