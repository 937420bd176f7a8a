import type { Texts } from '../shape';
import { grouped, shortfall } from '../numbers';

const fixed2 = (n: number) => n.toFixed(2);

export const ladder: Texts['ladder'] = {
  titulo: 'Ladder',
  fechar: 'Close',
  colapsar: 'Collapse the window',
  expandir: 'Expand the window',
  cliqueParaEscolher: 'Click to choose',
  tokenId: 'Token ID',
  conectar: 'Connect',
  parar: 'Stop',
  fecharMercado: 'Close market: cancels your orders and exits the position at market',
  copiarDiagnostico: "Copy this window's diagnostics",
  configuracoes: 'Ladder settings',
  unmatched: 'Your orders still in the book, waiting to be matched',
  matched: 'Your orders that matched in this session',
  semBook: 'NO BOOK',
  semBookAjuda: 'The market-data channel dropped. Reconnecting — the depth on screen may be stale.',
  ressincronizando: 'RESYNCING',
  ressincronizandoAjuda: 'Inconsistent book detected; rebuilding from a fresh snapshot of the market.',
  bookCruzado: 'CROSSED BOOK',
  bookCruzadoAjuda:
    'Polymarket itself is showing bids at or above the asks. Some of the depth on screen may not fill — check before clicking.',
  naoCarregouMercados: "Couldn't load the markets",
  naoCarregou: "couldn't load",
  mercadoDestaJanela: "This window's market",
  selecaoDestaJanela: "This window's selection",
  trocaNestaJanela: (selection) => `${selection} — click switches in this window · right-click opens a new one`,
  eventoNaoEncontrado: 'Event not found',
  recusadoSemMotivo: 'refused without a reason',
  cancelamentoNaoConfirmado: "the broker didn't confirm the cancellation",
  fixar: 'Keep this window on top of the others',
  desafixar: 'Stop keeping it on top',
  somLigado: 'Sound on — click to turn it off',
  somDesligado: 'Sound off — click to turn it on',
  valorEmDinheiro: 'Order size, in money',
  valorEmCotas: 'Order size, in shares',
  nenhuma: 'None',
  cancelarEsta: 'Cancel this order',
  carregando: 'Loading…',
  nenhumMercadoAberto: 'No open market in this game',
  dicaMenuMercados: 'Click switches in this window · right-click opens a new one',
  menuMostrarTodos: 'Show all',
  menuSemFavoritos: 'No starred market in this game',
  semOutrasSelecoes: 'No other selections',
  trocarSelecao: (selection) => `${selection} — click switches selection · right-click opens every market of the game`,
  graficoAbrir: 'Show the chart',
  graficoFechar: 'Hide the chart',
  rodape: {
    resumo: (unmatched, matched) => `Orders · ${unmatched} unmatched · ${matched} matched`,
    naoCorrespondidas: (count) => `Unmatched (${count})`,
    correspondidas: (count) => `Matched (${count})`,
    ocultar: 'hide',
    mostrar: 'show',
    ocultarPainel: 'Hide the orders panel',
    mostrarPainel: 'Show the orders panel',
  },
  v2: {
    botao: 'Enable',
    dica: 'New Polymarket market (V2): your wallet needs to approve the new exchange once, at no cost. Until then orders here are rejected.',
    liberando: 'Enabling your wallet for the new markets…',
    ok: 'Wallet enabled for the new markets',
    falhou: "Couldn't enable the wallet",
    titulo: 'New Polymarket market',
    peloSite: 'Accept the approval prompt on polymarket.com and reopen this ladder',
  },
  juntar: {
    dica: (pairs) =>
      `Merge ${pairs} pairs: each pair (one share of each side) returns $1 to your balance, at no cost. Only free shares count — those held by resting sells stay.`,
    juntando: (pairs) => `Merging ${pairs} pairs…`,
    ok: (pairs) => `${pairs} pairs merged — $${fixed2(pairs)} back to your balance`,
    okDetalhe: 'The ladder position updates in a moment.',
    auto: (pairs) => `⇄ $${fixed2(pairs)} of pairs back to your balance`,
    autoFalhou: "Couldn't merge the pairs automatically · retrying in 10 min",
    falhou: "Couldn't merge the pairs",
    motivos: {
      'nao-configurado': "The server isn't enabled for this yet.",
      'carteira-nao-suportada': 'Not available for your wallet type yet.',
      'sem-pares': 'There are no free pairs to merge.',
      'carteira-inexistente': "Polymarket didn't recognize your wallet.",
      falhou: "Polymarket rejected or didn't confirm it.",
    },
  },
  setas: {
    maior: (target) => `Higher line: ${target}`,
    menor: (target) => `Lower line: ${target}`,
    semMaior: 'No higher line in this market',
    semMenor: 'No lower line in this market',
    confirmarTitulo: (target) => `Switch to ${target}?`,
    confirmarDetalhe: (openOrders, hasPosition) => {
      const parts: string[] = [];
      if (openOrders === 1) parts.push('1 open order');
      else if (openOrders > 1) parts.push(`${openOrders} open orders`);
      if (hasPosition) parts.push('a position');
      return `This line has ${parts.join(' and ')}. They stay live — they just stop showing in this window. Click the arrow again to switch.`;
    },
  },
  avisos: {
    erro: 'Error',
    naoCancelada: 'The order was NOT cancelled',
    parteNaoCancelada: "Part of it wasn't cancelled",
    naoCanceladaAjuda: (resting, asked, reason) =>
      `${resting} of ${asked} still in the book: ${reason}. The marker is back on the ladder — check it before you leave the market.`,
    vendaAbaixoDoMinimo: (minShares) => `Sell below the ${minShares}-share minimum`,
    erroAoFechar: "Couldn't close",
    tickTrocou: 'The market changed its price step — order resent on the new step',
    resultadoIncerto: 'No answer for the order — checking',
    resultadoIncertoAjuda:
      "The exchange didn't answer in time and the order may have gone in. Checking your orders and position — don't click again.",
    ordemRejeitada: 'Order rejected by Polymarket',
    abaixoDoMinimoCotas: (minShares) => `Below the ${minShares}-share minimum`,
    ordemRepetida: 'Duplicate order',
    erroNaOrdem: 'Order error',
    usuario: 'User',
    selecao: 'Selection',
    tokenInvalido: 'Enter a valid Token ID.',
    diagCopiado: 'Diagnostics copied',
    diagCopiadoAjuda: "Paste it in chat — it's the sequence of events from this session.",
    diagConsole: 'Diagnostics in the console',
    diagConsoleAjuda: "The window wouldn't let us copy; the text went to the console.",
    nadaParaCancelar: 'Nothing to cancel',
    semOrdensAbertas: 'You have no working orders on this ladder.',
    semOrdensDoLado: (side) => `You have no working ${side} orders on this ladder.`,
    saidaEnviada: 'Exit sent',
    saidaDetalhe: (outcome, shares, price) => `${outcome} · sell ${shares} shares @ $${fixed2(price)}`,
    semPosicao: 'No position',
    nadaAFechar: 'Nothing to close on this market.',
    semPosicaoNaLadder: 'There is no open position to close on this ladder.',
    venderEste: 'Sell this outcome',
    venderOposto: 'Sell the opposite outcome',
    semContraparte: 'No one on the other side to exit into right now',
    confirmarSaida: 'Confirm exit at market?',
    confirmarSaidaDetalhe: (cancelClause, shares, legs, oneLegNote, sign, result, pairsNote) =>
      `${cancelClause}sells ${shares.toFixed(0)} shares across ${legs === 2 ? '2 legs' : '1 leg'}${oneLegNote} · result ~${sign}$${fixed2(result)}. Click again within 3s to confirm.${pairsNote}`,
    cancelaOrdens: (orders) => `cancels ${orders} working order(s) and `,
    soUmaPonta: ' (only one leg has someone on the other side right now)',
    paresFicam: (pairs) =>
      ` ${fixed2(pairs)} pairs stay in the position: they're worth $${fixed2(pairs)} guaranteed at resolution (selling both legs would pay the spread twice).`,
    abatido: 'Reduced',
    nadaAAbrir: 'Nothing to open',
    naoCancelou: "Couldn't cancel the working orders",
    naoCancelouAjuda: 'The exit was aborted so no live order could put you back in the market. Try again.',
    pontaAberta: 'One leg stayed open',
    pontaAbertaAjuda:
      'There was no one on the other side for it just now. You can exit at whatever odd you like by clicking the P/L column.',
    posicaoNaoPronta: 'Position not ready',
    posicaoNaoProntaAjuda: "The position is still updating (or doesn't exist). Refreshing…",
    saidaNaOdd: (odd) => `Exit at odd ${fixed2(odd)}`,
    saidaNaOddDetalhe: (sign, result) => `Exit order · result if it fills ${sign}$${fixed2(result)}`,
    naoDaPraReduzir: "Can't reduce right now",
    naoDaPraReduzirAjuda: (freeShares, minShares, restingShares) =>
      `Only ${freeShares} shares are free, and Polymarket won't take a resting sell below ${minShares}. The other ${restingShares} are in an order of yours in the book — cancel it, or use Close Market (which cancels and exits).`,
    abatimentoRecusado: 'Reduction refused — nothing was opened',
    abatimentoRecusadoAjuda: (refusedShares, surplusShares) =>
      `The sale of ${refusedShares} shares didn't go through, so the ${surplusShares} surplus shares were NOT bought. Your position is exactly as it was before the click.`,
    cruzariaSuaOrdem: 'This would match another order of yours',
    cruzariaSuaOrdemAjuda: (odd) =>
      `You already have an order at odd ${fixed2(odd)}, and at this one Polymarket would match the two against each other — which it refuses. Cancel that order, or pick an odd that doesn't reach it.`,
    recusaCruzamento:
      'Polymarket refused it because this order would match another one of YOURS already in the book. Cancel the one in the way (or use Close Market, which cancels everything before exiting).',
    jaTravado: "Can't place another one here",
    saidaEmCurso: 'Previous exit still on its way',
    saidaEmCursoAjuda:
      "The sale of your last exit on this side isn't in your orders yet. Nothing was sent — wait for it to show.",
    fechamentoEmCurso: 'A market close is already running',
    fechamentoEmCursoAjuda: 'The previous market close is still running. Nothing was sent again.',
    jaTravadoAjuda: (shares) =>
      `Those ${shares} shares are already in an order of yours and the venue freezes them until it resolves — and this market has no opposite outcome to buy instead. Cancel that order first, or use Close Market (which cancels and exits at market).`,
    entradaNova: "This opens a position, it doesn't close one",
    entradaNovaAjuda: (coveredShares, cost) =>
      `${coveredShares} shares already have a sell of yours resting on them — their exit is already in the book. So this click BUYS the opposite side (≈ $${cost}) instead of reducing. If both fill, you don't go flat: you flip sides.`,
    jaCoberto: 'Your opposite side is already covered',
    jaCobertoAjuda: (newShares, cost) =>
      `${newShares} shares of this click cover nothing: the other side is already locked by what you hold (or just ordered). This is a NEW position, and it costs ≈ $${cost}.`,
    posicaoCasada: 'Position already locked',
    posicaoCasadaAjuda: (pairs, cost) =>
      `You hold ${pairs} matched pairs, which pay $${pairs} at resolution (they cost $${cost}) — there is no surplus to sell. Selling both legs would only pay the spread twice.`,
    entradaNovaTag: 'entry',
    entradaNovaTagAjuda: 'This order OPENS a position (buys the opposite side). It is not the exit for your current position.',
    poeiraNaoAbatida: 'Leftover too small to reduce',
    poeiraNaoAbatidaAjuda: (shares, minShares) =>
      `${shares} shares are left on the opposite side, and Polymarket won't accept a resting order below ${minShares}. Your orders keep going out normally — it's that leftover that clicking can't reduce. To clear it, use Close Market: it goes out at market, which the venue does accept.`,
    sobraAbaixoDoMinimo: (shares, value, minimum) =>
      `The remainder (${shares} shares ≈ $${value}) doesn't reach Polymarket's ${minimum} and did not become a new order.`,
    abaixoDoMinimo: (minimum) => `Below the ${minimum}`,
    abaixoDoMinimoAjuda: (shares, value, minShares, minAmount, neededShares, neededValue) =>
      `This order would go out with ${shares} shares (≈ $${value}). Polymarket requires ${minShares} shares AND $${minAmount} — at this odd the minimum is ${neededShares} shares (≈ $${neededValue}).`,
    layIndisponivel: 'Lay unavailable',
    layIndisponivelAjuda: 'Open the ladder from the Markets screen to enable Lay (buying the opposite outcome).',
    valorInvalido: 'Invalid size',
    valorInvalidoAjuda: 'Invalid order size.',
    erroBuscarOrdens: "Couldn't fetch orders",
    minimoCotas: (minShares) => `${minShares}-share minimum`,
    minimoUsd: (minAmount) => `$${minAmount} minimum`,
    recusaVenda: (sizeClause, minShares) =>
      `Polymarket won't take a sell ${sizeClause}resting in the book below ${minShares} shares. Exits that match RIGHT AWAY it does take — use Close Market, or try again at an odd that crosses the book.`,
    recusaCompra: (sizeClause, minShares) =>
      `Polymarket won't take an order ${sizeClause}below ${minShares} shares. Raise the size and try again.`,
    recusaQuanto: (size) => `of ${size} shares `,
    ordemDuplicada:
      "You already have an identical order at that price and size, and Polymarket won't take two. The earlier order still stands — change the size or the odd if you want to add another.",
    sondaCancel: {
      parcialTitulo: 'Order being matched',
      parcial: (matched, original) =>
        `${matched} of ${original} just matched: the exchange won't cancel it this instant and the rest stayed in the book. Try again in 1 s.`,
      parciais: (orders) =>
        `${orders} orders are being matched: the exchange won't cancel them now and the rest stayed in the book.`,
      cheiaTitulo: 'Nothing to cancel',
      cheia: 'The order had already fully matched when the cancel arrived.',
      cheias: (orders) => `All ${orders} orders had already fully matched when the cancel arrived.`,
      semRespostaTitulo: 'Cancel not confirmed',
      semResposta: "The exchange didn't confirm and the order's state couldn't be read. It stays in the list — try again in 1 s.",
    },
    saldo: {
      titulo: 'Not enough balance',
      tituloSaida: "Balance doesn't cover the exit",
      faltam: (amount) => `$${shortfall(amount, 'en-US')} short`,
      insuficiente: "Balance doesn't cover this order",
      presas: (shares, sells) =>
        `${grouped(Math.floor(shares), 'en-US')} shares held in ${sells} ${sells === 1 ? 'sell' : 'sells'}`,
      reservado: (amount) => `$${grouped(Math.round(amount), 'en-US')} already in open orders`,
    },
    vendaRecusada: {
      liquidando: 'Shares still settling',
      liquidandoAjuda: 'Recent buy still on-chain · try again in a moment',
      presas: 'Shares held in your sells',
      presasAjuda: 'Cancel the sells (or wait for them to fill) to exit',
    },
  },
  colunas: {
    trend: 'Trend: recent trades at each level',
    pnl: 'P&L: the result of closing the position at this odd — click to exit here',
    mybets: 'Mine: your working orders at this odd',
    lay: 'Lay: depth of the lay side — click to lay at this odd',
    odd: 'Odd — click to centre',
    back: 'Back: depth of the back side — click to back at this odd',
    vol: 'Vol: volume traded at each level',
    bar: 'Strip: where the row sits in the odds range',
  },
  titulos: {
    ultimaOdd: 'last traded odd',
    volumeTotal: "the column's total volume",
    pesoDinheiro: (levels) => `% of the money in the top ${levels} levels of each side`,
  },
  valores: {
    cotas: { label: 'Shares', hint: 'the size is a number of shares' },
    stake: { label: 'Stake', hint: "the size is money; on a lay, it's what you win" },
    liability: { label: 'Liability', hint: "the size is money; on a lay, it's what you risk" },
  },
  dicas: {
    esteResultado: 'this outcome',
    agoraVence: (selection) =>
      `IF ${selection.toLocaleUpperCase('en-US')} WINS: this is where your result on this market stands right now.`,
    semPosicaoEsquerda: "No position on this market, so it's zero.",
    comPosicaoEsquerda: 'It already counts everything you hold on both sides of this market.',
    aproximado: 'Approximate: the position is still updating.',
    projVence: (selection) =>
      `Where that same figure LANDS if the order under the cursor fills and ${selection} wins. It is the total, not that order's profit on its own.`,
    agoraPerde: (selection) =>
      `IF ${selection.toLocaleUpperCase('en-US')} DOESN'T WIN: this is where your result stands right now in the other outcome.`,
    semPosicaoDireita: "No position on this market, so it's zero.",
    comPosicaoDireita: 'It also counts everything you hold on both sides.',
    projPerde: (selection) =>
      `Where it LANDS if the order fills and ${selection} doesn't win. One of the two outcomes will happen — these are the only two endings.`,
    taxa: (fee) =>
      `POLYMARKET FEE: ${fee}. This order CROSSES the book (taker) and therefore pays — already deducted from both figures beside it. An order resting at an odd that doesn't cross the book waits to be taken, makes you the maker, and pays nothing.`,
    pisoGarantido: 'GUARANTEED FLOOR: the lower of the two results — what you take home whatever happens.',
  },
};
