/**
 * The terms of use in the three reading languages. In a paragraph, a span
 * between double asterisks is drawn in bold (see `boldSpans`); no other markup.
 */
export type TermsLang = 'pt' | 'en' | 'es';

export interface TermsSection {
  title: string;
  paragraphs: readonly string[];
}

export interface TermsTexts {
  heading: string;
  lead: string;
  sections: readonly TermsSection[];
  linkLabels: readonly [string, string, string];
  versionLabel: string;
  close: string;
  accept: string;
  checkbox: string;
  checkboxLink: string;
  acceptedAt: string;
  blocked: string;
}

const PT: TermsTexts = {
  heading: 'Termos de uso',
  lead: 'Leia antes de operar. O ponto 3 é o que mais afeta quem está num país restrito.',
  sections: [
    {
      title: 'O que é o Velatrix',
      paragraphs: [
        'O Velatrix é uma ferramenta independente para acompanhar mercados e enviar ordens à Polymarket. **O Velatrix não é a Polymarket**: não tem vínculo, parceria nem patrocínio dela e não é uma corretora — não guarda dinheiro, não mantém posições e não intermedeia nada. A sua chave privada fica no cofre do próprio sistema e assina as ordens neste aparelho.',
      ],
    },
    {
      title: 'Você é responsável pelas suas ordens',
      paragraphs: [
        'Toda ordem sai de um comando seu: preço, tamanho, momento e resultado são seus. Nada no programa é recomendação de investimento nem conselho financeiro, jurídico ou tributário.',
        '**Contratos de previsão são de alto risco**: o valor pode ir a zero e a perda pode ser total. Opere só o que você pode perder.',
      ],
    },
    {
      title: 'Restrições por país — leia com atenção',
      paragraphs: [
        '**A Polymarket bloqueia o acesso em dezenas de países e regiões**, como Estados Unidos, Reino Unido, França, Bélgica, Polônia, Singapura, Tailândia, Taiwan e Austrália, além dos países sancionados e de regiões da Ucrânia e da Rússia. Em alguns lugares só é possível ver os mercados; em outros, só fechar uma posição.',
        'Os termos da Polymarket **proíbem contornar o bloqueio** com VPN, proxy ou qualquer meio que esconda a sua localização (seção 2.1.4 deles), sob risco de encerramento da conta e de fundos congelados.',
        '**O Velatrix não verifica a sua localização e não decide por você.** Ao usá-lo, você declara que avaliou a legalidade do uso onde está, assume todo o risco — inclusive o de perder o acesso à conta ou aos fundos — e isenta o autor do programa de responsabilidade.',
      ],
    },
    {
      title: 'Idade',
      paragraphs: ['Você declara ter pelo menos 18 anos, ou a idade mínima exigida onde está, a que for maior.'],
    },
    {
      title: 'Sem garantia',
      paragraphs: [
        'O programa é oferecido **como está**, sem garantia de funcionamento, disponibilidade ou exatidão. Ele depende da internet, da rede da Polymarket e da blockchain: atrasos, quedas de conexão, preços defasados e ordens que não saem ou saem diferentes são possíveis. Confira sempre as suas posições e ordens na conta da Polymarket, a fonte oficial.',
        'Na medida em que a lei aplicável permitir, o autor não responde por perdas financeiras, oportunidades perdidas ou danos decorrentes do uso do programa.',
      ],
    },
    {
      title: 'Seus dados',
      paragraphs: [
        'Não há cadastro: a sua identidade é a carteira. **A chave privada e as credenciais de negociação ficam no cofre do sistema e nunca são enviadas ao servidor do programa.** O servidor guarda só o nickname que você escolher, ligado ao endereço público, e ele é opcional. As preferências de tela ficam neste computador.',
      ],
    },
    {
      title: 'Fontes oficiais',
      paragraphs: [
        'As regras de cada jurisdição mudam. Antes de operar, confira na fonte; os termos da Polymarket valem independentemente deste programa:',
      ],
    },
  ],
  linkLabels: [
    'Termos de uso da Polymarket',
    'Política de privacidade da Polymarket',
    'Restrições geográficas (central de ajuda)',
  ],
  versionLabel: 'Versão do texto',
  close: 'Fechar',
  accept: 'Li e aceito',
  checkbox: 'Li e aceito os',
  checkboxLink: 'termos de uso',
  acceptedAt: 'Aceito em',
  blocked: 'Aceite os termos para continuar.',
};

const EN: TermsTexts = {
  heading: 'Terms of use',
  lead: 'Read before trading. Section 3 matters most if you are in a restricted country.',
  sections: [
    {
      title: 'What Velatrix is',
      paragraphs: [
        'Velatrix is an independent tool to follow markets and send orders to Polymarket. **Velatrix is not Polymarket**: it has no tie, partnership or sponsorship with it and it is not a broker — it holds no money, keeps no positions and intermediates nothing. Your private key stays in the system’s own vault and signs the orders on this device.',
      ],
    },
    {
      title: 'Your orders are yours',
      paragraphs: [
        'Every order comes from your command: price, size, timing and the result are yours. Nothing in the program is investment, financial, legal or tax advice.',
        '**Prediction contracts are high risk**: the value can go to zero and the loss can be total. Trade only what you can afford to lose.',
      ],
    },
    {
      title: 'Country restrictions — read carefully',
      paragraphs: [
        '**Polymarket blocks access in dozens of countries and regions**, such as the United States, the United Kingdom, France, Belgium, Poland, Singapore, Thailand, Taiwan and Australia, besides the sanctioned countries and regions of Ukraine and Russia. In some places you can only view the markets; in others, only close a position.',
        'Polymarket’s terms **forbid getting round the block** with a VPN, a proxy or anything that hides your location (their section 2.1.4), at the risk of account closure and frozen funds.',
        '**Velatrix does not check your location and does not decide for you.** By using it you declare that you have assessed the legality of its use where you are, you take the whole risk — including losing access to the account or the funds — and you hold the program’s author not responsible.',
      ],
    },
    {
      title: 'Age',
      paragraphs: ['You declare that you are at least 18, or the minimum age where you are, whichever is higher.'],
    },
    {
      title: 'No warranty',
      paragraphs: [
        'The program is provided **as is**, without warranty of working, availability or accuracy. It depends on the internet, Polymarket’s network and the blockchain: delays, lost connections, stale prices and orders that do not go out or go out differently are possible. Always check your positions and orders in your Polymarket account, the official source.',
        'To the extent the applicable law allows, the author is not liable for financial loss, lost opportunity or damage arising from the use of the program.',
      ],
    },
    {
      title: 'Your data',
      paragraphs: [
        'There is no sign-up: your identity is your wallet. **The private key and the trading credentials stay in the system’s vault and are never sent to the program’s server.** The server keeps only the nickname you choose, tied to your public address, and it is optional. Screen preferences stay on this computer.',
      ],
    },
    {
      title: 'Official sources',
      paragraphs: [
        'Jurisdiction rules change. Before trading, check the source; Polymarket’s terms apply regardless of this program:',
      ],
    },
  ],
  linkLabels: ['Polymarket Terms of Use', 'Polymarket Privacy Policy', 'Geographic restrictions (help center)'],
  versionLabel: 'Text version',
  close: 'Close',
  accept: 'I have read and accept',
  checkbox: 'I have read and accept the',
  checkboxLink: 'terms of use',
  acceptedAt: 'Accepted on',
  blocked: 'Accept the terms to continue.',
};

const ES: TermsTexts = {
  heading: 'Términos de uso',
  lead: 'Léelos antes de operar. El punto 3 es el que más afecta a quien está en un país restringido.',
  sections: [
    {
      title: 'Qué es Velatrix',
      paragraphs: [
        'Velatrix es una herramienta independiente para seguir mercados y enviar órdenes a Polymarket. **Velatrix no es Polymarket**: no tiene vínculo, asociación ni patrocinio con ella y no es un bróker — no guarda dinero, no mantiene posiciones y no intermedia nada. Tu clave privada queda en el almacén del propio sistema y firma las órdenes en este dispositivo.',
      ],
    },
    {
      title: 'Tus órdenes son tuyas',
      paragraphs: [
        'Toda orden sale de una orden tuya: precio, tamaño, momento y resultado son tuyos. Nada en el programa es recomendación de inversión ni asesoramiento financiero, legal o fiscal.',
        '**Los contratos de predicción son de alto riesgo**: el valor puede llegar a cero y la pérdida puede ser total. Opera solo lo que puedas perder.',
      ],
    },
    {
      title: 'Restricciones por país — léelo con atención',
      paragraphs: [
        '**Polymarket bloquea el acceso en decenas de países y regiones**, como Estados Unidos, Reino Unido, Francia, Bélgica, Polonia, Singapur, Tailandia, Taiwán y Australia, además de los países sancionados y de regiones de Ucrania y Rusia. En algunos lugares solo se pueden ver los mercados; en otros, solo cerrar una posición.',
        'Los términos de Polymarket **prohíben eludir el bloqueo** con una VPN, un proxy o cualquier medio que oculte tu ubicación (su sección 2.1.4), con riesgo de cierre de la cuenta y de fondos congelados.',
        '**Velatrix no verifica tu ubicación y no decide por ti.** Al usarlo declaras que evaluaste la legalidad de su uso donde estás, asumes todo el riesgo — incluso el de perder el acceso a la cuenta o a los fondos — y eximes de responsabilidad al autor del programa.',
      ],
    },
    {
      title: 'Edad',
      paragraphs: ['Declaras tener al menos 18 años, o la edad mínima exigida donde estás, la que sea mayor.'],
    },
    {
      title: 'Sin garantía',
      paragraphs: [
        'El programa se ofrece **tal cual**, sin garantía de funcionamiento, disponibilidad ni exactitud. Depende de internet, de la red de Polymarket y de la blockchain: son posibles retrasos, caídas de conexión, precios desfasados y órdenes que no salen o salen distintas. Comprueba siempre tus posiciones y órdenes en la cuenta de Polymarket, la fuente oficial.',
        'En la medida en que lo permita la ley aplicable, el autor no responde por pérdidas financieras, oportunidades perdidas ni daños derivados del uso del programa.',
      ],
    },
    {
      title: 'Tus datos',
      paragraphs: [
        'No hay registro: tu identidad es tu cartera. **La clave privada y las credenciales de negociación quedan en el almacén del sistema y nunca se envían al servidor del programa.** El servidor guarda solo el apodo que elijas, ligado a tu dirección pública, y es opcional. Las preferencias de pantalla quedan en este ordenador.',
      ],
    },
    {
      title: 'Fuentes oficiales',
      paragraphs: [
        'Las reglas de cada jurisdicción cambian. Antes de operar, consulta la fuente; los términos de Polymarket se aplican con independencia de este programa:',
      ],
    },
  ],
  linkLabels: [
    'Términos de uso de Polymarket',
    'Política de privacidad de Polymarket',
    'Restricciones geográficas (centro de ayuda)',
  ],
  versionLabel: 'Versión del texto',
  close: 'Cerrar',
  accept: 'He leído y acepto',
  checkbox: 'He leído y acepto los',
  checkboxLink: 'términos de uso',
  acceptedAt: 'Aceptado el',
  blocked: 'Acepta los términos para continuar.',
};

export const TERMS_TEXTS: Readonly<Record<TermsLang, TermsTexts>> = { pt: PT, en: EN, es: ES };

export interface TextSpan {
  text: string;
  bold: boolean;
}

/**
 * A paragraph as plain and bold spans. A lone "**" with no partner stays as
 * it is, so a stray asterisk never swallows the rest of the paragraph.
 */
export function boldSpans(paragraph: string): TextSpan[] {
  const spans: TextSpan[] = [];
  let rest = paragraph;
  for (;;) {
    const open = rest.indexOf('**');
    const close = open < 0 ? -1 : rest.indexOf('**', open + 2);
    if (close < 0) break;
    if (open > 0) spans.push({ text: rest.slice(0, open), bold: false });
    if (close > open + 2) spans.push({ text: rest.slice(open + 2, close), bold: true });
    rest = rest.slice(close + 2);
  }
  if (rest !== '') spans.push({ text: rest, bold: false });
  return spans;
}
