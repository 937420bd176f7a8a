/** The terms dialog, its language buttons and the acceptance check box of the wallet forms. */
import { useState, type MouseEvent } from 'react';
import { openExternalUrl } from './external';
import {
  acceptTerms,
  boldSpans,
  currentTermsTexts,
  setTermsLang,
  TERMS_LANGUAGES,
  TERMS_LINKS,
  TERMS_VERSION,
  termsAccepted,
  useTermsAcceptance,
  useTermsLang,
} from './terms';
import { Button } from './ui/button';
import { cn } from './ui/cn';
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from './ui/dialog';
import { DocumentIcon, ExternalLinkIcon } from './ui/icons';

/** One button per reading language; a press stores it for every window. */
export function TermsLanguageButtons() {
  const lang = useTermsLang();
  return (
    <div role="group" className="flex items-center gap-1">
      {TERMS_LANGUAGES.map((l) => (
        <button
          key={l.id}
          type="button"
          title={l.title}
          aria-pressed={l.id === lang}
          onClick={() => setTermsLang(l.id)}
          className={cn(
            'rounded border px-1.5 py-0.5 text-[10px] font-bold leading-none',
            l.id === lang ? 'border-primary bg-primary/10 text-primary' : 'border-input text-muted-foreground hover:bg-accent',
          )}
        >
          {l.label}
        </button>
      ))}
    </div>
  );
}

function Paragraph({ text }: { text: string }) {
  return (
    <p className="text-sm leading-relaxed">
      {boldSpans(text).map((s, i) => (s.bold ? <strong key={i}>{s.text}</strong> : <span key={i}>{s.text}</span>))}
    </p>
  );
}

function openLink(event: MouseEvent<HTMLAnchorElement>, url: string) {
  // The web view must never leave the interface for the exchange's site.
  event.preventDefault();
  void openExternalUrl(url);
}

export interface TermsDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onAccept?: () => void;
}

export function TermsDialog({ open, onOpenChange, onAccept }: TermsDialogProps) {
  const t = currentTermsTexts();
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="max-w-[42rem] bg-card">
        <DialogHeader>
          <DialogTitle className="flex items-center gap-2 pr-6">
            <DocumentIcon />
            <span>{t.heading}</span>
            <span className="ml-auto">
              <TermsLanguageButtons />
            </span>
          </DialogTitle>
          <DialogDescription>{t.lead}</DialogDescription>
        </DialogHeader>
        <div className="flex max-h-[60vh] flex-col gap-4 overflow-y-auto pr-1" data-testid="terms-body">
          {t.sections.map((section, i) => (
            <section key={i} className="flex flex-col gap-1.5">
              <h3 className="text-sm font-semibold">
                {i + 1}. {section.title}
              </h3>
              {section.paragraphs.map((p, j) => (
                <Paragraph key={j} text={p} />
              ))}
            </section>
          ))}
          <ul className="flex flex-col gap-1 text-sm">
            {TERMS_LINKS.map((url, i) => (
              <li key={url}>
                <a
                  href={url}
                  onClick={(e) => openLink(e, url)}
                  className="inline-flex items-center gap-1 text-primary underline-offset-4 hover:underline"
                >
                  {t.linkLabels[i]}
                  <ExternalLinkIcon className="h-3 w-3" />
                </a>
              </li>
            ))}
          </ul>
          <p className="text-xs text-muted-foreground">
            {t.versionLabel}: {TERMS_VERSION}
          </p>
        </div>
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            {t.close}
          </Button>
          {onAccept && (
            <Button
              onClick={() => {
                onAccept();
                onOpenChange(false);
              }}
            >
              {t.accept}
            </Button>
          )}
        </div>
      </DialogContent>
    </Dialog>
  );
}

/** Ticked exactly while the acceptance stands; unticking is not offered, only forgetting the wallet clears it. */
export function TermsCheckbox() {
  const record = useTermsAcceptance();
  const t = currentTermsTexts();
  const [open, setOpen] = useState(false);
  const accepted = termsAccepted(record);
  return (
    <div className="flex flex-col gap-1 rounded-md border bg-muted/50 p-3 text-sm">
      <p>
        <label className="inline-flex items-center gap-2">
          <input
            type="checkbox"
            checked={accepted}
            onChange={(e) => {
              if (e.target.checked) acceptTerms();
            }}
            className="h-4 w-4 accent-primary"
          />
          <span>{t.checkbox}</span>
        </label>{' '}
        {/* Outside the label, so opening the dialog never ticks the box. */}
        <button type="button" className="text-primary underline underline-offset-4" onClick={() => setOpen(true)}>
          {t.checkboxLink}
        </button>
        .
      </p>
      {accepted && (
        <p className="text-xs text-muted-foreground" data-testid="terms-accepted-at">
          {t.acceptedAt} {new Date(record.acceptedAt).toLocaleString()}.
        </p>
      )}
      <TermsDialog open={open} onOpenChange={setOpen} onAccept={() => acceptTerms()} />
    </div>
  );
}
