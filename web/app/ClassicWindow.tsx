import type { CSSProperties, MouseEvent as ReactMouseEvent, ReactNode } from 'react';
import { useTexts } from './texts';
import { cn } from './ui/cn';
import { closeWindow, dragWindow, isMac, minimizeWindow, needsCustomChrome } from './windows';

export interface ClassicWindowProps {
  title: ReactNode;
  icon?: ReactNode;
  right?: ReactNode;
  children?: ReactNode;
  className?: string;
  bodyClassName?: string;
  /** Only the title bar is drawn. */
  collapsed?: boolean;
  /** The frame is the whole of a ladder window. */
  isPopup?: boolean;
  onTitleContextMenu?: (event: ReactMouseEvent<HTMLDivElement>) => void;
}

// Controls never start a window move, whatever the platform's drag regions do.
const NO_DRAG = { WebkitAppRegion: 'no-drag', cursor: 'default' } as CSSProperties;

/** One of the frame's own window buttons: a small glyph drawn as one path. */
function WindowButton({
  label,
  close = false,
  onClick,
  path,
}: {
  label: string;
  close?: boolean;
  onClick: () => void;
  path: string;
}) {
  return (
    <button
      type="button"
      className={cn('gt-winbtn', close && 'gt-winbtn--close')}
      title={label}
      aria-label={label}
      onClick={onClick}
    >
      <svg viewBox="0 0 10 10" width="8" height="8" fill="none" stroke="currentColor" strokeWidth="1.6" aria-hidden="true">
        <path d={path} />
      </svg>
    </button>
  );
}

/** The classic frame: a blue title bar that moves the window, over a body. */
export function ClassicWindow({
  title,
  icon,
  right,
  children,
  className,
  bodyClassName,
  collapsed = false,
  isPopup = false,
  onTitleContextMenu,
}: ClassicWindowProps) {
  const t = useTexts();
  const barStyle: CSSProperties = { cursor: 'default' };
  if (isPopup) {
    barStyle.minHeight = 28;
    // The system's own buttons sit over the left of an overlay title bar.
    if (isMac()) barStyle.paddingLeft = 72;
  }
  const ownButtons = isPopup && needsCustomChrome();
  return (
    <div className={cn('gt-window', className)}>
      <div className="gt-titlebar" style={barStyle} onMouseDown={(e) => dragWindow(e)} onContextMenu={onTitleContextMenu}>
        {icon != null && <span className="flex shrink-0 items-center">{icon}</span>}
        <span className="min-w-0 flex-1 truncate">{title}</span>
        {right != null && (
          <div className="flex shrink-0 items-center gap-[2px]" style={NO_DRAG}>
            {right}
          </div>
        )}
        {ownButtons && (
          <div className="flex shrink-0 items-center gap-[2px]" style={NO_DRAG}>
            <WindowButton label={t.janela.minimizar} onClick={() => void minimizeWindow()} path="M1.5 6L8.5 6" />
            <WindowButton label={t.janela.fechar} close onClick={() => void closeWindow()} path="M2 2L8 8M8 2L2 8" />
          </div>
        )}
      </div>
      {!collapsed && <div className={cn('flex min-h-0 flex-1 flex-col', bodyClassName)}>{children}</div>}
    </div>
  );
}
