/**
 * The window's notification queue and its corner view. One toast at a time:
 * a new one replaces the old at once. A closed toast stays in the queue, not
 * open, until its removal timer fires or a newer toast pushes it out.
 */
import * as ToastPrimitive from '@radix-ui/react-toast';
import { useSyncExternalStore } from 'react';
import { useTexts } from './texts';
import { cn } from './ui/cn';
import { CrossIcon } from './ui/icons';

export type ToastVariant = 'default' | 'destructive';

export interface ToastInput {
  title?: string;
  description?: string;
  variant?: ToastVariant;
}

export interface Toast extends ToastInput {
  id: string;
  open: boolean;
  /** Handed to the view: a report that it closed dismisses the toast. */
  onOpenChange: (open: boolean) => void;
}

export interface ToastState {
  toasts: Toast[];
}

const TOAST_LIMIT = 1;
const REMOVE_DELAY_MS = 1_000_000;
const CLOSE_DELAY_MS = 2_500;

type Action =
  | { type: 'add'; toast: Toast }
  | { type: 'update'; id: string; fields: Partial<ToastInput> }
  | { type: 'dismiss'; id?: string }
  | { type: 'remove'; id?: string };

let state: ToastState = { toasts: [] };
const subscribers = new Set<() => void>();
const removalTimers = new Map<string, ReturnType<typeof setTimeout>>();
let counter = 0;

function nextId(): string {
  counter = (counter + 1) % Number.MAX_SAFE_INTEGER;
  return String(counter);
}

function reduce(old: ToastState, action: Action): ToastState {
  switch (action.type) {
    case 'add':
      return { toasts: [action.toast, ...old.toasts].slice(0, TOAST_LIMIT) };
    case 'update':
      return { toasts: old.toasts.map((t) => (t.id === action.id ? { ...t, ...action.fields } : t)) };
    case 'dismiss':
      return { toasts: old.toasts.map((t) => (action.id === undefined || t.id === action.id ? { ...t, open: false } : t)) };
    case 'remove':
      return { toasts: action.id === undefined ? [] : old.toasts.filter((t) => t.id !== action.id) };
  }
}

function dispatch(action: Action) {
  state = reduce(state, action);
  for (const notify of subscribers) notify();
}

function scheduleRemoval(id: string) {
  if (removalTimers.has(id)) return;
  removalTimers.set(
    id,
    setTimeout(() => {
      removalTimers.delete(id);
      dispatch({ type: 'remove', id });
    }, REMOVE_DELAY_MS),
  );
}

function dismiss(id?: string) {
  if (id === undefined) for (const t of state.toasts) scheduleRemoval(t.id);
  else scheduleRemoval(id);
  dispatch({ type: 'dismiss', id });
}

export function toast(input: ToastInput) {
  const id = nextId();
  const { title, description, variant } = input;
  dispatch({
    type: 'add',
    toast: { id, title, description, variant, open: true, onOpenChange: (open) => (open ? undefined : dismiss(id)) },
  });
  return {
    id,
    dismiss: () => dismiss(id),
    update: (fields: Partial<ToastInput>) => dispatch({ type: 'update', id, fields }),
  };
}

function subscribe(notify: () => void) {
  subscribers.add(notify);
  return () => {
    subscribers.delete(notify);
  };
}

const snapshot = () => state;

export function useToast() {
  const current = useSyncExternalStore(subscribe, snapshot, snapshot);
  return { toasts: current.toasts, toast, dismiss };
}

const variantClass: Record<ToastVariant, string> = {
  default: 'border bg-background text-foreground',
  destructive: 'destructive border-destructive bg-destructive text-destructive-foreground',
};

/** The queue, drawn in the window's bottom right corner. */
export function Toaster() {
  const { toasts } = useToast();
  const close = useTexts().janela.fechar;
  return (
    <ToastPrimitive.Provider duration={CLOSE_DELAY_MS} swipeDirection="right">
      {toasts.map((t) => (
        <ToastPrimitive.Root
          key={t.id}
          open={t.open}
          onOpenChange={t.onOpenChange}
          className={cn(
            'group pointer-events-auto relative flex w-full items-start overflow-hidden rounded-md p-3 pr-7 shadow-lg',
            'data-[state=open]:animate-toast-in-top sm:data-[state=open]:animate-toast-in-bottom',
            'data-[state=closed]:animate-toast-out data-[swipe=end]:animate-toast-swipe-out',
            'data-[swipe=move]:translate-x-[var(--radix-toast-swipe-move-x)] data-[swipe=cancel]:translate-x-0',
            'data-[swipe=cancel]:transition-[translate] data-[swipe=move]:transition-none',
            variantClass[t.variant ?? 'default'],
          )}
        >
          <div className="grid min-w-0 gap-0.5">
            {t.title && <ToastPrimitive.Title className="text-sm font-semibold">{t.title}</ToastPrimitive.Title>}
            {t.description && (
              <ToastPrimitive.Description className="line-clamp-2 break-words text-[11px]">
                {t.description}
              </ToastPrimitive.Description>
            )}
          </div>
          <ToastPrimitive.Close
            aria-label={close}
            className={cn(
              'absolute right-1 top-1 rounded-md p-1 opacity-0 transition-opacity',
              'group-hover:opacity-100 focus:opacity-100 focus:outline-none focus:ring-1 focus:ring-ring',
              'group-[.destructive]:text-destructive-foreground',
            )}
          >
            <CrossIcon className="h-3.5 w-3.5" />
          </ToastPrimitive.Close>
        </ToastPrimitive.Root>
      ))}
      <ToastPrimitive.Viewport className="fixed bottom-0 right-0 z-[100] flex max-h-screen w-full flex-col gap-2 p-2 outline-none sm:max-w-[300px]" />
    </ToastPrimitive.Provider>
  );
}
