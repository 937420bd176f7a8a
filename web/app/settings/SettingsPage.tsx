/**
 * The settings page ("/settings"): the onboarding card until the wallet is
 * ready, then the tabbed settings. The private key typed here lives only in
 * this component's state: it is handed to the vault and nowhere else, emptied
 * once armed and gone when the page unmounts.
 */
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { setupAccount } from '@account/account';
import { createOrDeriveL2 } from '@account/credentials';
import { armSigningKey, clearSigningKey, getL2Creds, hasL2Creds, hasPersistedSigningKey, hasSigningKey } from '@account/vault';
import { FavoriteScopePicker } from '@market/skin/FavoriteScopePicker';
import { MarketsSkinEditor } from '@market/skin/MarketsSkinEditor';
import { bindNickname, nicknameOf } from '@ladder/rest';
import { LadderSettingsPanel } from '@ladder/settings';
import { KEY_REVEAL_URL } from '@app/endpoints';
import { openExternalUrl } from '@app/external';
import { errorText } from '@app/guards';
import { ConnectionPanel } from '@app/health';
import { clearTerms, currentTermsTexts, termsAccepted, useTermsAcceptance } from '@app/terms';
import { TermsCheckbox } from '@app/TermsDialog';
import { LanguageSection, LanguageSwitch, useTexts } from '@app/texts';
import { toast } from '@app/toast';
import { Button } from '@app/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@app/ui/card';
import { cn } from '@app/ui/cn';
import { Input } from '@app/ui/input';
import { Label } from '@app/ui/label';
import {
  ArrowLeftIcon,
  ArrowRightIcon,
  CheckIcon,
  ExternalLinkIcon,
  LadderIcon,
  PaletteIcon,
  SignalIcon,
  SpinnerIcon,
  WalletIcon,
} from '@app/ui/icons';
import { AppVersionFooter } from './AppVersionFooter';
import { ConnectProgress, type ConnectProgressRecord } from './ConnectProgress';
import { SETTINGS_TABS, shortAddress, type SettingsTab } from './tabs';

export { SETTINGS_TABS, type SettingsTab } from './tabs';

/** How long "Entrar no Velatrix" waits for the nickname before moving on. */
const ENTER_WAIT_MS = 3_000;
/** Of the credentials key the page keeps only what it shows. */
const CREDS_KEY_CHARS = 8;

type LoginMode = 'email' | 'metamask';

const TAB_ICONS: Record<SettingsTab, (p: { className?: string }) => ReactNode> = {
  appearance: PaletteIcon,
  ladder: LadderIcon,
  connection: SignalIcon,
  wallet: WalletIcon,
};

export function SettingsPage() {
  const t = useTexts().config;
  const navigate = useNavigate();
  const terms = useTermsAcceptance();
  const accepted = termsAccepted(terms);
  const blockedText = currentTermsTexts().blocked;

  const [loading, setLoading] = useState(true);
  const [keyText, setKeyText] = useState('');
  const [remember, setRemember] = useState(false);
  const [hasKey, setHasKey] = useState(false);
  const [persisted, setPersisted] = useState(false);
  const [hasCreds, setHasCreds] = useState(false);
  const [credsKey, setCredsKey] = useState('');
  const [funder, setFunderState] = useState<string | null>(null);
  const [ready, setReady] = useState(false);
  const [addressShown, setAddressShown] = useState(false);
  const [addressText, setAddressText] = useState('');
  const [nickname, setNickname] = useState('');
  const [loginMode, setLoginMode] = useState<LoginMode>('email');
  const [progress, setProgress] = useState<ConnectProgressRecord | null>(null);
  const [busy, setBusy] = useState(false);
  const [activating, setActivating] = useState(false);
  const [saving, setSaving] = useState(false);
  const [revealFailed, setRevealFailed] = useState(false);
  const [tab, setTab] = useState<SettingsTab>(() => (termsAccepted() ? 'appearance' : 'wallet'));

  // A nickname that answers late belongs to the funder it was asked for, on a page still shown.
  const funderRef = useRef<string | null>(null);
  const entered = useRef(false);
  const keyInput = useRef<HTMLInputElement>(null);
  // Enter's wait belongs to the page: once the trader has left it, nothing moves them on. Leaving is
  // told by the way out itself, not by the page unmounting: a route change whose page is still loading
  // keeps this one mounted, and a trader who comes back before it loads finds this same page.
  const shown = useRef(true);
  const enterWait = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const leave = useCallback(() => {
    shown.current = false;
    clearTimeout(enterWait.current);
  }, []);
  useEffect(() => {
    shown.current = true;
    window.addEventListener('popstate', leave);
    return () => {
      window.removeEventListener('popstate', leave);
      leave();
    };
  }, [leave]);
  const setFunder = (f: string | null) => {
    funderRef.current = f;
    setFunderState(f);
  };

  useEffect(() => {
    // Per run of the effect, so a strict-mode rerun or a left page drops late answers.
    const live = { current: true };
    void (async () => {
      try {
        const [k, p, c] = await Promise.all([hasSigningKey(), hasPersistedSigningKey(), hasL2Creds()]);
        if (!live.current) return;
        setHasKey(k);
        setPersisted(p);
        setRemember(p);
        setHasCreds(c);
      } catch {
        // Silent: the page shows what it could read.
      }
      try {
        const creds = await getL2Creds();
        if (!live.current) return;
        if (creds) {
          setCredsKey(creds.key.slice(0, CREDS_KEY_CHARS));
          setReady(Boolean(creds.funder) && typeof creds.signatureType === 'number');
          if (creds.funder) {
            const asked = creds.funder;
            setFunder(asked);
            void nicknameOf(asked).then((n) => {
              if (n && live.current && funderRef.current === asked) setNickname(n);
            });
          }
        }
      } catch {
        // Silent as well.
      }
      if (live.current) setLoading(false);
    })();
    return () => {
      live.current = false;
    };
  }, []);

  const fail = (title: string, e: unknown) => toast({ variant: 'destructive', title, description: errorText(e) });

  async function connect() {
    setBusy(true);
    setProgress({ chave: 'andando' });
    let refusal: string | null;
    try {
      refusal = await armSigningKey(keyText, remember);
    } catch (e) {
      setProgress({ chave: 'erro' });
      fail(t.avisos.chaveInvalida, e);
      setBusy(false);
      return;
    }
    setHasKey(true);
    setPersisted(remember && refusal === null);
    setKeyText('');
    if (keyInput.current) keyInput.current.value = '';
    if (refusal !== null) {
      toast({ title: t.avisos.cofreRecusou, description: `${t.avisos.cofreRecusouAjuda} (${refusal})` });
    }
    setProgress({ chave: 'ok', acesso: 'andando' });
    try {
      // The check box's choice, not the vault's answer: a refused store still asked to remember.
      const creds = await createOrDeriveL2('direct', remember);
      setCredsKey(creds.key.slice(0, CREDS_KEY_CHARS));
      setHasCreds(true);
    } catch (e) {
      setProgress({ chave: 'ok', acesso: 'erro' });
      fail(t.avisos.falhaCarteira, e);
      setBusy(false);
      return;
    }
    setProgress({ chave: 'ok', acesso: 'ok', carteira: 'andando' });
    try {
      const found = await setupAccount(addressText.trim() || undefined);
      setFunder(found.funder);
      setReady(found.persisted);
      if (found.persisted) {
        setProgress({ chave: 'ok', acesso: 'ok', carteira: 'ok', endereco: shortAddress(found.funder) });
      } else {
        setProgress({ chave: 'ok', acesso: 'ok', carteira: 'erro' });
        setAddressShown(true);
        toast({ variant: 'destructive', title: t.avisos.semCarteira, description: t.avisos.semCarteiraAjuda });
      }
    } catch (e) {
      setProgress({ chave: 'ok', acesso: 'ok', carteira: 'erro' });
      setAddressShown(true);
      fail(t.avisos.falhaCarteira, e);
    }
    setBusy(false);
  }

  async function activate() {
    setActivating(true);
    try {
      const creds = await createOrDeriveL2('direct', persisted);
      setCredsKey(creds.key.slice(0, CREDS_KEY_CHARS));
      setHasCreds(true);
      const given = addressText.trim();
      const found = await setupAccount(given || undefined);
      setFunder(found.funder);
      setReady(found.persisted);
      if (found.persisted) {
        const short = shortAddress(found.funder);
        setProgress({ chave: 'ok', acesso: 'ok', carteira: 'ok', endereco: short });
        setAddressShown(false);
        toast({
          title: found.detected ? t.avisos.carteiraEncontrada : t.avisos.carteiraConfigurada,
          description: t.avisos.prontaParaOperar(short),
        });
      } else {
        setAddressShown(true);
        toast({ variant: 'destructive', title: t.avisos.semCarteira, description: t.avisos.semCarteiraAjuda });
      }
    } catch (e) {
      fail(t.avisos.falhaCarteira, e);
    }
    setActivating(false);
  }

  function enter() {
    if (entered.current) return;
    entered.current = true;
    shown.current = true;
    setSaving(true);
    // A failure is told whenever it comes, even after the page has moved on.
    const bound = bindNickname(nickname).then(
      () => undefined,
      (e: unknown) => void fail(t.avisos.semNickname, e),
    );
    const waited = new Promise<void>((resolve) => (enterWait.current = setTimeout(resolve, ENTER_WAIT_MS)));
    void Promise.race([bound, waited]).then(() => {
      if (shown.current) void navigate('/markets');
    });
  }

  async function forget() {
    try {
      await clearSigningKey();
    } catch {
      return;
    }
    clearTerms();
    setHasKey(false);
    setPersisted(false);
    setHasCreds(false);
    setCredsKey('');
    setFunder(null);
    setReady(false);
    setAddressText('');
    setAddressShown(false);
    setProgress(null);
    toast({ title: t.avisos.carteiraEsquecida, description: t.avisos.carteiraEsquecidaAjuda });
  }

  function edit() {
    setAddressText(funder ?? '');
    setAddressShown(true);
    setReady(false);
  }

  async function reveal() {
    if (!(await openExternalUrl(KEY_REVEAL_URL))) setRevealFailed(true);
  }

  if (loading) return null;

  const walletReady = hasKey && hasCreds && ready;
  const c = t.carteira;
  const l = c.login;

  const loginForm = (
    <div className="flex flex-col gap-4" data-testid="login-form">
      <div className="flex flex-col gap-2">
        <p className="text-sm font-medium">{l.comoEntra}</p>
        <div className="grid grid-cols-2 gap-2">
          {(['email', 'metamask'] as const).map((mode) => (
            <Button
              key={mode}
              variant={loginMode === mode ? 'default' : 'outline'}
              size="sm"
              aria-pressed={loginMode === mode}
              disabled={busy}
              onClick={() => setLoginMode(mode)}
            >
              {l[mode]}
            </Button>
          ))}
        </div>
      </div>
      <ol className="flex flex-col gap-1.5 text-sm">
        {(loginMode === 'email' ? l.passosEmail : l.passosMetamask).map((step, i) => (
          <li key={i} className="flex items-center gap-2">
            <span className="flex h-5 w-5 shrink-0 items-center justify-center rounded-full bg-muted text-xs font-semibold">
              {i + 1}
            </span>
            <span className="flex-1">{step}</span>
            {loginMode === 'email' && i === 0 && (
              <Button variant="outline" size="sm" onClick={() => void reveal()}>
                {l.abrir}
                <ExternalLinkIcon className="h-3 w-3" />
              </Button>
            )}
          </li>
        ))}
      </ol>
      {loginMode === 'email' && revealFailed && (
        <p className="select-all break-all rounded bg-muted px-2 py-1 font-mono text-xs" data-testid="reveal-url">
          {KEY_REVEAL_URL}
        </p>
      )}
      <div className="flex flex-col gap-1.5">
        <Label htmlFor="settings-key">{l.chavePrivada}</Label>
        {/* Uncontrolled: a controlled input would copy the key into its value attribute, into the document. */}
        <Input
          id="settings-key"
          ref={keyInput}
          type="password"
          placeholder={c.chavePlaceholder}
          disabled={busy}
          autoComplete="off"
          spellCheck={false}
          onChange={(e) => setKeyText(e.target.value)}
        />
        <p className="text-xs text-muted-foreground">{c.magicKeyAjuda}</p>
      </div>
      <label className="flex items-center gap-2 text-sm">
        <input
          type="checkbox"
          className="h-4 w-4 accent-primary"
          checked={remember}
          disabled={busy}
          onChange={(e) => setRemember(e.target.checked)}
        />
        {c.lembrarDestePC}
      </label>
      <TermsCheckbox />
      <div className="flex flex-col gap-1">
        <Button disabled={keyText === '' || !accepted || busy} onClick={() => void connect()}>
          {busy ? (
            <>
              <SpinnerIcon className="h-4 w-4" />
              {l.conectando}
            </>
          ) : (
            l.conectar
          )}
        </Button>
        {!accepted && keyText !== '' && (
          <p className="text-xs text-amber-600" data-testid="terms-blocked">
            {blockedText}
          </p>
        )}
      </div>
      {progress && <ConnectProgress progress={progress} />}
    </div>
  );

  const readyView = (
    <div className="flex flex-col gap-4" data-testid="ready-view">
      {progress && <ConnectProgress progress={progress} />}
      <div
        className="flex items-center gap-2 rounded-md border border-green-600/40 bg-green-600/10 px-3 py-2 text-sm text-green-700"
        title={c.credencial(credsKey)}
      >
        <CheckIcon className="h-4 w-4 shrink-0" />
        <span className="flex-1">{c.carteiraPronta}</span>
        <Button variant="outline" size="sm" onClick={() => void forget()}>
          {c.esquecer}
        </Button>
      </div>
      {funder && (
        <div className="flex items-center gap-2 text-sm">
          <span className="text-muted-foreground">{c.carteiraRotulo}</span>
          <span className="min-w-0 flex-1 truncate font-mono text-xs" data-testid="funder">
            {funder}
          </span>
          <Button variant="outline" size="sm" onClick={edit}>
            {c.editar}
          </Button>
        </div>
      )}
      <div className="flex flex-col gap-1.5">
        <Label htmlFor="settings-nickname">
          {c.nickname} <span className="font-normal text-muted-foreground">{c.opcional}</span>
        </Label>
        <Input
          id="settings-nickname"
          maxLength={32}
          placeholder={c.comoQuerSerChamado}
          value={nickname}
          onChange={(e) => setNickname(e.target.value)}
        />
        <p className="text-xs text-muted-foreground">{c.nicknameAjuda}</p>
      </div>
      {!accepted && <TermsCheckbox />}
      <Button className="w-full" disabled={!accepted || saving} onClick={enter}>
        {saving ? c.entrando : c.entrar}
        <ArrowRightIcon className="h-4 w-4" />
      </Button>
    </div>
  );

  const activationView = (
    <div className="flex flex-col gap-4" data-testid="activation-view">
      {progress && <ConnectProgress progress={progress} />}
      <div className="flex items-center gap-2 rounded-md border border-green-600/40 bg-green-600/10 px-3 py-2 text-sm text-green-700">
        <CheckIcon className="h-4 w-4 shrink-0" />
        <span className="flex-1">{persisted ? t.avisos.chaveSalva : t.avisos.chaveNaSessao}</span>
        <Button variant="outline" size="sm" onClick={() => void forget()}>
          {c.esquecer}
        </Button>
      </div>
      {addressShown ? (
        <div className="flex flex-col gap-1.5">
          <Label htmlFor="settings-address">{c.enderecoPublico}</Label>
          <Input
            id="settings-address"
            placeholder={c.enderecoPlaceholder}
            value={addressText}
            spellCheck={false}
            onChange={(e) => setAddressText(e.target.value)}
          />
          <p className="text-xs text-muted-foreground">
            {c.enderecoAjuda1}
            <strong>{c.nao}</strong>
            {c.enderecoAjuda2}
          </p>
        </div>
      ) : (
        <button type="button" className="self-start text-xs underline underline-offset-4" onClick={() => setAddressShown(true)}>
          {c.informarEndereco}
        </button>
      )}
      <p className="text-sm">{c.ativeCredenciais}</p>
      <Button variant="outline" disabled={activating} onClick={() => void activate()}>
        {activating ? t.avisos.ativando : t.avisos.ativar}
      </Button>
    </div>
  );

  const walletView = !hasKey || busy ? loginForm : walletReady ? readyView : activationView;

  if (!walletReady) {
    return (
      <div className="flex min-h-screen items-center justify-center bg-gradient-to-br from-primary/5 via-background to-primary/10 p-4">
        <Card className="relative w-full max-w-[28rem]" data-testid="onboarding-card">
          <LanguageSwitch className="absolute right-4 top-4" />
          <CardHeader>
            <WalletIcon className="h-8 w-8 text-primary" />
            <CardTitle className="text-xl">{c.conecte}</CardTitle>
            <CardDescription>{c.conecteAjuda}</CardDescription>
          </CardHeader>
          <CardContent>{walletView}</CardContent>
        </Card>
      </div>
    );
  }

  const TabIcon = TAB_ICONS[tab];
  return (
    <div className="mx-auto flex max-w-3xl flex-col gap-4 p-4" data-testid="settings-tabs">
      <div className="flex items-center gap-2">
        <Button
          variant="ghost"
          size="icon"
          title={t.voltarMercados}
          aria-label={t.voltarMercados}
          onClick={() => {
            leave();
            void navigate('/markets');
          }}
        >
          <ArrowLeftIcon />
        </Button>
        <h1 className="text-xl font-semibold">{t.titulo}</h1>
      </div>
      <div role="tablist" className="flex gap-1 rounded-lg bg-muted p-1">
        {SETTINGS_TABS.map((id) => {
          const Icon = TAB_ICONS[id];
          return (
            <button
              key={id}
              type="button"
              role="tab"
              aria-selected={tab === id}
              onClick={() => setTab(id)}
              className={cn(
                'flex flex-1 items-center justify-center gap-1.5 rounded-md px-3 py-1.5 text-sm font-medium transition-colors',
                tab === id ? 'bg-background text-foreground shadow-sm' : 'text-muted-foreground hover:text-foreground',
              )}
            >
              <Icon className="h-4 w-4" />
              {t.abas[id].label}
            </button>
          );
        })}
      </div>
      <Card role="tabpanel" data-tab={tab}>
        <CardHeader>
          <CardTitle className="flex items-center gap-2">
            <TabIcon className="h-4 w-4" />
            {t.abas[tab].label}
          </CardTitle>
          <CardDescription>{t.abas[tab].sub}</CardDescription>
        </CardHeader>
        <CardContent>
          {tab === 'appearance' && (
            <div className="flex flex-col gap-6">
              <LanguageSection />
              <FavoriteScopePicker />
              <MarketsSkinEditor />
            </div>
          )}
          {tab === 'ladder' && <LadderSettingsPanel />}
          {tab === 'connection' && <ConnectionPanel />}
          {tab === 'wallet' && walletView}
        </CardContent>
      </Card>
      <AppVersionFooter />
    </div>
  );
}
