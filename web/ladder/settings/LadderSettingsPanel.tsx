import { useState } from 'react';
import { useTexts } from '@app/texts';
import { LADDER_CONFIG_TAB_IDS, type LadderConfigTabId } from '@app/texts/ladderIds';
import { cn } from '@app/ui/cn';
import { LadderGridTab } from './LadderGridTab';
import { LadderKeysTab } from './LadderKeysTab';
import { LadderSkinTab } from './LadderSkinTab';
import { LadderValuesTab } from './LadderValuesTab';

export const LADDER_SETTINGS_TABS = LADDER_CONFIG_TAB_IDS;
export type LadderSettingsTab = LadderConfigTabId;

/** The ladder's layout, skin, stakes and shortcuts in four tabs; there is no save step. */
export function LadderSettingsPanel({ compact = false }: { compact?: boolean }) {
  const t = useTexts().ladderConfig;
  const [tab, setTab] = useState<LadderSettingsTab>('grid');
  return (
    <div
      className={cn('flex min-w-0 flex-col gap-3', compact ? 'text-xs' : 'text-sm')}
      data-ladder-settings={compact ? 'compact' : 'full'}
    >
      <div className="flex flex-wrap gap-x-1 border-b border-border" role="tablist">
        {LADDER_SETTINGS_TABS.map((id) => (
          <button
            key={id}
            type="button"
            role="tab"
            data-tab={id}
            aria-selected={tab === id}
            title={t.abas[id].title}
            className={cn(
              '-mb-px border-b-2 py-1.5 font-semibold',
              compact ? 'px-2' : 'px-3',
              tab === id ? 'border-amber-500 text-foreground' : 'border-transparent text-muted-foreground hover:text-foreground',
            )}
            onClick={() => setTab(id)}
          >
            {t.abas[id].label}
          </button>
        ))}
      </div>
      {tab === 'grid' && <LadderGridTab />}
      {tab === 'skin' && <LadderSkinTab />}
      {tab === 'values' && <LadderValuesTab />}
      {tab === 'keys' && <LadderKeysTab />}
    </div>
  );
}
