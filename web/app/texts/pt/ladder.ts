import type { Texts } from '../shape';
import { grouped, shortfall } from '../numbers';

const fixed2 = (n: number) => n.toFixed(2);

export const ladder: Texts['ladder'] = {
  titulo: 'Ladder',
  fechar: 'Fechar',
  colapsar: 'Recolher a janela',
  expandir: 'Expandir a janela',
  cliqueParaEscolher: 'Clique para escolher',
  tokenId: 'Token ID',
  conectar: 'Conectar',
  parar: 'Parar',
  fecharMercado: 'Fechar mercado: cancela suas ordens e sai da posição a mercado',
  copiarDiagnostico: 'Copiar o diagnóstico desta janela',
  configuracoes: 'Configurações da ladder',
  unmatched: 'Ordens suas ainda no book, esperando casar',
  matched: 'Suas ordens que já casaram nesta sessão',
  semBook: 'SEM BOOK',
  semBookAjuda: 'O canal de market data caiu. Reconectando — a profundidade na tela pode estar velha.',
  ressincronizando: 'RESSINCRONIZANDO',
  ressincronizandoAjuda: 'Book inconsistente detectado; refazendo a partir de uma foto nova do mercado.',
  bookCruzado: 'BOOK CRUZADO',
  bookCruzadoAjuda:
    'A própria Polymarket está mostrando compra no preço da venda ou acima. Parte da profundidade na tela pode não casar — confira antes de clicar.',
  naoCarregouMercados: 'Não foi possível carregar os mercados',
  naoCarregou: 'não foi possível carregar',
  mercadoDestaJanela: 'O mercado desta janela',
  selecaoDestaJanela: 'A seleção desta janela',
  trocaNestaJanela: (selection) => `${selection} — clique troca nesta janela · botão direito abre em janela nova`,
  eventoNaoEncontrado: 'Evento não encontrado',
  recusadoSemMotivo: 'recusado sem motivo',
  cancelamentoNaoConfirmado: 'a corretora não confirmou o cancelamento',
  fixar: 'Manter esta janela por cima das outras',
  desafixar: 'Deixar de manter por cima',
  somLigado: 'Som ligado — clique para desligar',
  somDesligado: 'Som desligado — clique para ligar',
  valorEmDinheiro: 'Valor da ordem, em dinheiro',
  valorEmCotas: 'Valor da ordem, em cotas',
  nenhuma: 'Nenhuma',
  cancelarEsta: 'Cancelar esta ordem',
  carregando: 'Carregando…',
  nenhumMercadoAberto: 'Nenhum mercado aberto neste jogo',
  dicaMenuMercados: 'Clique troca nesta janela · botão direito abre em janela nova',
  menuMostrarTodos: 'Mostrar todos',
  menuSemFavoritos: 'Nenhum mercado favorito neste jogo',
  semOutrasSelecoes: 'Sem outras seleções',
  trocarSelecao: (selection) => `${selection} — clique troca de seleção · botão direito abre todos os mercados do jogo`,
  graficoAbrir: 'Mostrar o gráfico',
  graficoFechar: 'Esconder o gráfico',
  rodape: {
    resumo: (unmatched, matched) => `Orders · ${unmatched} unmatched · ${matched} matched`,
    naoCorrespondidas: (count) => `Unmatched (${count})`,
    correspondidas: (count) => `Matched (${count})`,
    ocultar: 'ocultar',
    mostrar: 'mostrar',
    ocultarPainel: 'Ocultar o painel de ordens',
    mostrarPainel: 'Mostrar o painel de ordens',
  },
  v2: {
    botao: 'Liberar',
    dica: 'Mercado novo da Polymarket (V2): sua carteira precisa liberar a exchange nova uma vez, sem custo. Sem isso as ordens aqui são recusadas.',
    liberando: 'Liberando a carteira pros mercados novos…',
    ok: 'Carteira liberada pros mercados novos',
    falhou: 'Não deu pra liberar a carteira',
    titulo: 'Mercado novo da Polymarket',
    peloSite: 'Aceite o aviso de aprovação em polymarket.com e reabra esta ladder',
  },
  juntar: {
    dica: (pairs) =>
      `Juntar ${pairs} pares: cada par (uma cota de cada lado) volta como $1 ao saldo, sem custo. Só entram cotas livres — as presas em vendas plantadas ficam.`,
    juntando: (pairs) => `Juntando ${pairs} pares…`,
    ok: (pairs) => `${pairs} pares juntados — $${fixed2(pairs)} de volta ao saldo`,
    okDetalhe: 'A posição na ladder atualiza em instantes.',
    auto: (pairs) => `⇄ $${fixed2(pairs)} de pares voltou pro saldo`,
    autoFalhou: 'Não deu pra juntar os pares sozinho · tenta de novo em 10 min',
    falhou: 'Não deu pra juntar os pares',
    motivos: {
      'nao-configurado': 'O servidor ainda não está habilitado pra isso.',
      'carteira-nao-suportada': 'Ainda não disponível pro tipo da sua carteira.',
      'sem-pares': 'Não há pares livres pra juntar.',
      'carteira-inexistente': 'A Polymarket não reconheceu a sua carteira.',
      falhou: 'A Polymarket recusou ou não confirmou.',
    },
  },
  setas: {
    maior: (target) => `Linha maior: ${target}`,
    menor: (target) => `Linha menor: ${target}`,
    semMaior: 'Não há linha maior neste mercado',
    semMenor: 'Não há linha menor neste mercado',
    confirmarTitulo: (target) => `Trocar para ${target}?`,
    confirmarDetalhe: (openOrders, hasPosition) => {
      const parts: string[] = [];
      if (openOrders === 1) parts.push('1 ordem aberta');
      else if (openOrders > 1) parts.push(`${openOrders} ordens abertas`);
      if (hasPosition) parts.push('posição');
      return `Esta linha tem ${parts.join(' e ')}. Elas continuam valendo — só deixam de aparecer nesta janela. Clique de novo na seta para trocar.`;
    },
  },
  avisos: {
    erro: 'Erro',
    naoCancelada: 'A ordem NÃO foi cancelada',
    parteNaoCancelada: 'Parte não foi cancelada',
    naoCanceladaAjuda: (resting, asked, reason) =>
      `${resting} de ${asked} continua(m) no book: ${reason}. A marca voltou pra ladder — confira antes de sair do mercado.`,
    vendaAbaixoDoMinimo: (minShares) => `Venda abaixo do mínimo de ${minShares} cotas`,
    erroAoFechar: 'Erro ao fechar',
    tickTrocou: 'O mercado mudou o passo de preço — ordem reenviada no passo novo',
    resultadoIncerto: 'Ordem sem resposta — conferindo',
    resultadoIncertoAjuda:
      'A corretora não respondeu a tempo e a ordem pode ter entrado. Conferindo suas ordens e posição — não clique de novo.',
    ordemRejeitada: 'Ordem rejeitada pela Polymarket',
    abaixoDoMinimoCotas: (minShares) => `Abaixo do mínimo de ${minShares} cotas`,
    ordemRepetida: 'Ordem repetida',
    erroNaOrdem: 'Erro na Ordem',
    usuario: 'Usuário',
    selecao: 'Seleção',
    tokenInvalido: 'Insira um Token ID válido.',
    diagCopiado: 'Diagnóstico copiado',
    diagCopiadoAjuda: 'Cola no chat — é a sequência dos eventos desta sessão.',
    diagConsole: 'Diagnóstico no console',
    diagConsoleAjuda: 'A janela não deixou copiar; o texto foi pro console.',
    nadaParaCancelar: 'Nada para cancelar',
    semOrdensAbertas: 'Você não tem ordens abertas nesta ladder.',
    semOrdensDoLado: (side) => `Você não tem ordens de ${side} abertas nesta ladder.`,
    saidaEnviada: 'Saída enviada',
    saidaDetalhe: (outcome, shares, price) => `${outcome} · vender ${shares} cotas @ $${fixed2(price)}`,
    semPosicao: 'Sem posição',
    nadaAFechar: 'Nada a fechar neste mercado.',
    semPosicaoNaLadder: 'Não há posição aberta para fechar nesta ladder.',
    venderEste: 'Vender este resultado',
    venderOposto: 'Vender o resultado oposto',
    semContraparte: 'Sem contraparte pra sair agora',
    confirmarSaida: 'Confirmar saída a mercado?',
    confirmarSaidaDetalhe: (cancelClause, shares, legs, oneLegNote, sign, result, pairsNote) =>
      `${cancelClause}vende ${shares.toFixed(0)} cotas em ${legs === 2 ? '2 pontas' : '1 ponta'}${oneLegNote} · resultado ~${sign}$${fixed2(result)}. Clique de novo em 3s pra confirmar.${pairsNote}`,
    cancelaOrdens: (orders) => `cancela ${orders} ordem(ns) aberta(s) e `,
    soUmaPonta: ' (só uma ponta tem contraparte agora)',
    paresFicam: (pairs) =>
      ` ${fixed2(pairs)} pares ficam na posição: valem $${fixed2(pairs)} garantidos na resolução (vender os dois lados pagaria o spread duas vezes).`,
    abatido: 'Abatido',
    nadaAAbrir: 'Nada a abrir',
    naoCancelou: 'Não deu pra cancelar as ordens abertas',
    naoCancelouAjuda: 'A saída foi abortada pra não deixar ordem viva te recolocando no mercado. Tente de novo.',
    pontaAberta: 'Uma ponta ficou aberta',
    pontaAbertaAjuda: 'Não havia contraparte pra ela agora. Dá pra sair na odd que quiser, clicando na coluna P/L.',
    posicaoNaoPronta: 'Sem posição pronta',
    posicaoNaoProntaAjuda: 'Posição ainda atualizando (ou inexistente). Tentando atualizar…',
    saidaNaOdd: (odd) => `Saída na odd ${fixed2(odd)}`,
    saidaNaOddDetalhe: (sign, result) => `Ordem de saída · resultado se preencher ${sign}$${fixed2(result)}`,
    naoDaPraReduzir: 'Não dá pra reduzir agora',
    naoDaPraReduzirAjuda: (freeShares, minShares, restingShares) =>
      `Só ${freeShares} cotas estão livres, e a Polymarket não aceita venda plantada abaixo de ${minShares}. As outras ${restingShares} estão numa ordem sua no book — cancele ela, ou use o Fechar Mercado (que cancela e sai).`,
    abatimentoRecusado: 'Abatimento recusado — nada foi aberto',
    abatimentoRecusadoAjuda: (refusedShares, surplusShares) =>
      `A venda de ${refusedShares} cotas não passou, então as ${surplusShares} cotas do excedente NÃO foram compradas. Sua posição está como antes do clique.`,
    cruzariaSuaOrdem: 'Esta ordem casaria com outra sua',
    cruzariaSuaOrdemAjuda: (odd) =>
      `Você já tem uma ordem na odd ${fixed2(odd)}, e nesta a Polymarket faria as duas casarem entre si — ela recusa isso. Cancele aquela ordem, ou escolha uma odd que não alcance a dela.`,
    recusaCruzamento:
      'A Polymarket recusou porque esta ordem casaria com outra SUA que já está no book. Cancele a que está no caminho (ou use o Fechar Mercado, que cancela tudo antes de sair).',
    jaTravado: 'Não dá pra plantar outra aqui',
    saidaEmCurso: 'Saída anterior ainda a caminho',
    saidaEmCursoAjuda:
      'A venda da sua última saída deste lado ainda não apareceu nas suas ordens. Nada foi enviado — espere ela aparecer.',
    fechamentoEmCurso: 'Fechamento já em andamento',
    fechamentoEmCursoAjuda: 'O fechamento a mercado anterior ainda está rodando. Nada foi enviado de novo.',
    jaTravadoAjuda: (shares) =>
      `As ${shares} cotas já estão numa ordem sua no book e a corretora congela elas até ela resolver — e este mercado não tem a ficha contrária pra comprar no lugar. Cancele a ordem antes, ou use o Fechar Mercado (que cancela e sai a mercado).`,
    entradaNova: 'Isto é entrada nova, não fecho',
    entradaNovaAjuda: (coveredShares, cost) =>
      `${coveredShares} cotas já têm uma venda sua plantada em cima — o fecho delas já está no book. Então este clique COMPRA o lado contrário (≈ $${cost}), em vez de reduzir. Se as duas encherem, você não zera: vira de lado.`,
    jaCoberto: 'Sua posição contrária já está coberta',
    jaCobertoAjuda: (newShares, cost) =>
      `${newShares} cotas deste clique não cobrem nada: o outro lado já está travado pelo que você tem (ou acabou de pedir). Isto é posição NOVA, e custa ≈ $${cost}.`,
    posicaoCasada: 'Posição já travada',
    posicaoCasadaAjuda: (pairs, cost) =>
      `Você tem ${pairs} pares casados, que pagam $${pairs} na resolução (custaram $${cost}) — não há sobra pra vender. Vender as duas pontas só pagaria o spread duas vezes.`,
    entradaNovaTag: 'entrada',
    entradaNovaTagAjuda: 'Esta ordem ABRE posição (compra do lado contrário). Não é o fecho da sua posição atual.',
    poeiraNaoAbatida: 'Sobra pequena demais pra abater',
    poeiraNaoAbatidaAjuda: (shares, minShares) =>
      `Ficaram ${shares} cotas do lado contrário, e a Polymarket não aceita ordem plantada abaixo de ${minShares}. Suas ordens seguem saindo normalmente — essa sobra é que não dá pra reduzir clicando. Pra zerar ela, use o Fechar Mercado: ele sai a mercado, e aí a corretora aceita.`,
    sobraAbaixoDoMinimo: (shares, value, minimum) =>
      `A sobra (${shares} cotas ≈ $${value}) não alcança o ${minimum} da Polymarket e não virou ordem nova.`,
    abaixoDoMinimo: (minimum) => `Abaixo do ${minimum}`,
    abaixoDoMinimoAjuda: (shares, value, minShares, minAmount, neededShares, neededValue) =>
      `Esta ordem sairia com ${shares} cotas (≈ $${value}). A Polymarket exige ${minShares} cotas E $${minAmount} — nesta odd, o mínimo é ${neededShares} cotas (≈ $${neededValue}).`,
    layIndisponivel: 'Lay indisponível',
    layIndisponivelAjuda: 'Abra a ladder a partir da tela de Mercados para habilitar o Lay (compra do resultado oposto).',
    valorInvalido: 'Valor inválido',
    valorInvalidoAjuda: 'Tamanho da ordem inválido.',
    erroBuscarOrdens: 'Erro ao buscar ordens',
    minimoCotas: (minShares) => `mínimo de ${minShares} cotas`,
    minimoUsd: (minAmount) => `mínimo de $${minAmount}`,
    recusaVenda: (sizeClause, minShares) =>
      `A Polymarket não aceita uma venda ${sizeClause}parada no book abaixo de ${minShares} cotas. Saídas que casam NA HORA ela aceita — use o Fechar Mercado, ou repita numa odd que cruze o book.`,
    recusaCompra: (sizeClause, minShares) =>
      `A Polymarket não aceita ordem ${sizeClause}abaixo de ${minShares} cotas. Aumente o valor e tente de novo.`,
    recusaQuanto: (size) => `de ${size} cotas `,
    ordemDuplicada:
      'Você já tem uma ordem igual nesse preço e tamanho, e a Polymarket não aceita duas. A ordem anterior continua valendo — mude o valor ou a odd se quiser somar outra.',
    sondaCancel: {
      parcialTitulo: 'Ordem sendo correspondida',
      parcial: (matched, original) =>
        `${matched} de ${original} casaram agora: a corretora não cancela neste instante e o resto ficou no book. Tente de novo em 1 s.`,
      parciais: (orders) =>
        `${orders} ordens estão sendo correspondidas: a corretora não as cancela agora e o resto delas ficou no book.`,
      cheiaTitulo: 'Nada a cancelar',
      cheia: 'A ordem já tinha sido totalmente correspondida quando o cancelamento chegou.',
      cheias: (orders) => `As ${orders} ordens já tinham sido totalmente correspondidas quando o cancelamento chegou.`,
      semRespostaTitulo: 'Cancelamento não confirmado',
      semResposta:
        'A corretora não confirmou e não deu pra saber o estado da ordem. Ela continua na lista — tente de novo em 1 s.',
    },
    saldo: {
      titulo: 'Saldo insuficiente',
      tituloSaida: 'Saldo não cobre a saída',
      faltam: (amount) => `Faltam $${shortfall(amount, 'pt-BR')}`,
      insuficiente: 'Saldo não cobre esta ordem',
      presas: (shares, sells) =>
        `${grouped(Math.floor(shares), 'pt-BR')} cotas presas em ${sells} ${sells === 1 ? 'venda' : 'vendas'}`,
      reservado: (amount) => `$${grouped(Math.round(amount), 'pt-BR')} já em ordens abertas`,
    },
    vendaRecusada: {
      liquidando: 'Cotas ainda liquidando',
      liquidandoAjuda: 'Compra recente ainda na cadeia · tente de novo em instantes',
      presas: 'Cotas presas em vendas suas',
      presasAjuda: 'Cancele as vendas (ou espere casarem) pra sair',
    },
  },
  colunas: {
    trend: 'Tendência: negócios recentes em cada nível',
    pnl: 'P&L: o resultado de fechar a posição nesta odd — clique para sair aqui',
    mybets: 'Minhas: suas ordens abertas nesta odd',
    lay: 'Lay: profundidade do lado lay — clique para fazer lay nesta odd',
    odd: 'Odd — clique para centralizar',
    back: 'Back: profundidade do lado back — clique para fazer back nesta odd',
    vol: 'Vol: volume negociado em cada nível',
    bar: 'Faixa: onde a linha está na escala de odds',
  },
  titulos: {
    ultimaOdd: 'última odd negociada',
    volumeTotal: 'volume total da coluna',
    pesoDinheiro: (levels) => `% do dinheiro dos ${levels} primeiros níveis de cada lado`,
  },
  valores: {
    cotas: { label: 'Cotas', hint: 'o valor é um número de cotas' },
    stake: { label: 'Stake', hint: 'o valor é dinheiro; no lay, é o que você ganha' },
    liability: { label: 'Liability', hint: 'o valor é dinheiro; no lay, é o que você arrisca' },
  },
  dicas: {
    esteResultado: 'este resultado',
    agoraVence: (selection) =>
      `SE ${selection.toLocaleUpperCase('pt-BR')} VENCER: é onde o seu resultado neste mercado está agora.`,
    semPosicaoEsquerda: 'Sem posição neste mercado, é zero.',
    comPosicaoEsquerda: 'Já conta tudo o que você tem dos dois lados deste mercado.',
    aproximado: 'Aproximado: a posição ainda está atualizando.',
    projVence: (selection) =>
      `Onde esse mesmo número PARA se a ordem sob o cursor casar e ${selection} vencer. É o total, não o lucro da ordem sozinha.`,
    agoraPerde: (selection) =>
      `SE ${selection.toLocaleUpperCase('pt-BR')} NÃO VENCER: é onde o seu resultado está agora no outro desfecho.`,
    semPosicaoDireita: 'Sem posição neste mercado, é zero.',
    comPosicaoDireita: 'Também já conta tudo o que você tem dos dois lados.',
    projPerde: (selection) =>
      `Onde ele PARA se a ordem casar e ${selection} não vencer. Um dos dois desfechos vai acontecer — estes são os únicos dois finais possíveis.`,
    taxa: (fee) =>
      `TAXA DA POLYMARKET: ${fee}. Esta ordem ATRAVESSA o book (taker) e por isso paga — já descontada dos dois números ao lado. Uma ordem plantada numa odd que não cruza o book espera ser aceita, faz de você maker, e não paga nada.`,
    pisoGarantido: 'PISO GARANTIDO: o menor dos dois resultados — o que você leva aconteça o que acontecer.',
  },
};
