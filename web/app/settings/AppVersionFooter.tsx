/** "Velatrix v<version>" under the settings card, or nothing when the shell gives no version. */
import { useEffect, useState } from 'react';
import { getAppVersion } from '@app/appVersion';
import { useTexts } from '@app/texts';

export function AppVersionFooter() {
  const t = useTexts();
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    void getAppVersion().then((v) => {
      if (live) setVersion(v);
    });
    return () => {
      live = false;
    };
  }, []);
  if (!version) return null;
  return <p className="text-center text-xs text-muted-foreground">{t.config.versaoApp(version)}</p>;
}
