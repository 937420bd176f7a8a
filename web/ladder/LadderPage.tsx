import { useEffect } from 'react';
import { useSearchParams } from 'react-router';
import { ClassicWindow } from '@app/ClassicWindow';
import { persistWindowSize } from '@app/windows';
import './bookStoreSetup';

/** One ladder window ("/ladder" with its query); for now the bare frame. */
export function LadderPage() {
  const [params] = useSearchParams();
  useEffect(() => persistWindowSize(), []);
  return <ClassicWindow className="h-screen" title={params.get('title') ?? ''} isPopup={params.get('popup') === 'true'} />;
}
