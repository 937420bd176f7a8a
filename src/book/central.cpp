/*
 * Keeps the windows' order-book channels on shared market connections, counting on each connection
 * how many channel entries want each token. Opening a channel validates its tokens, picks or
 * launches a connection, raises the counts and subscribes what is new; closing reverses this and
 * marks a connection left without tokens as idle, for its own task to end. The maps are touched
 * only under the hub's lock, which the public functions take themselves and the helpers expect to
 * be held already.
 */
#include "book/central.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "book/codigos.h"
#include "book/inscricao.h"
#include "book/tokens.h"

namespace velatrix::book {
namespace {

constexpr std::size_t kMaximoDeTokensPorConexao = 50;

bool tokens_validos(const std::vector<std::string>& tokens) {
  if (tokens.empty() || tokens.size() > 4) return false;
  for (const auto& token : tokens) {
    if (!token_valido(token)) return false;
  }
  return true;
}

// Prefers a connection that already carries one of the tokens, so that a shared token is not
// subscribed twice; the size limit is not consulted there. Otherwise the first with room serves:
// 47 held plus 3 asked makes 50 and fits, 48 plus 3 does not. Failing both, a new one is
// registered before its task is launched, because the task finds it by id.
std::uint64_t escolher_conexao(CentralDoBook& central, EstadoDaCentral& estado,
                               const std::vector<std::string>& tokens) {
  for (const auto& [id, conexao] : estado.conexoes) {
    for (const auto& token : tokens) {
      if (conexao.tokens.contains(token)) return id;
    }
  }
  for (const auto& [id, conexao] : estado.conexoes) {
    if (conexao.tokens.size() + tokens.size() <= kMaximoDeTokensPorConexao) return id;
  }
  const std::uint64_t id = estado.proximo_id++;
  auto [tx, rx] = nova_fila_de_textos();
  Conexao conexao;
  conexao.tx = std::move(tx);
  estado.conexoes.emplace(id, std::move(conexao));
  // The task cannot take the lock before the caller releases it.
  central.lancar(central.estado, id, std::move(rx));
  return id;
}

}  // namespace

std::vector<std::string> canais_da_janela(const std::unordered_map<std::string, Canal>& canais,
                                          const std::string& janela) {
  std::vector<std::string> nomes;
  for (const auto& [nome, canal] : canais) {
    if (canal.janela == janela) nomes.push_back(nome);
  }
  return nomes;
}

std::vector<std::string> canais_da_conexao(const std::unordered_map<std::string, Canal>& canais, std::uint64_t id) {
  std::vector<std::string> nomes;
  for (const auto& [nome, canal] : canais) {
    if (canal.conexao == id) nomes.push_back(nome);
  }
  return nomes;
}

CentralDoBook::CentralDoBook(std::unique_ptr<net::HttpClient> http_, std::string clob_rest_,
                             boost::asio::any_io_executor tarefas_, SaidaDeEventos& saida_, LancadorDeConexao lancar_)
    : estado(std::make_shared<EstadoTravado>()),
      http(std::move(http_)),
      clob_rest(std::move(clob_rest_)),
      tarefas(std::move(tarefas_)),
      saida(saida_),
      lancar(std::move(lancar_)) {}

// Emits no event to the window. An unknown name is a no-op, so closing twice is harmless.
void fechar_canal(EstadoDaCentral& estado, const std::string& nome, std::uint16_t codigo) {
  auto encontrado = estado.canais.find(nome);
  if (encontrado == estado.canais.end()) return;
  Canal canal = std::move(encontrado->second);
  estado.canais.erase(encontrado);

  auto conexao_it = estado.conexoes.find(canal.conexao);
  if (conexao_it == estado.conexoes.end()) return;
  Conexao& conexao = conexao_it->second;
  std::vector<std::string> reinscrever;
  std::vector<std::string> liberados;
  for (const auto& token : canal.tokens) {
    auto contagem = conexao.tokens.find(token);
    if (contagem == conexao.tokens.end()) continue;
    // With a count of 2 the token drops to 1 and stays subscribed for the remaining user; with 1
    // it is erased and released. Closing with the silent-book code also renews the subscription of
    // tokens still in use.
    if (contagem->second > 1) {
      --contagem->second;
      if (codigo == CODIGO_BOOK_MUDO) reinscrever.push_back(token);
    } else {
      conexao.tokens.erase(contagem);
      liberados.push_back(token);
    }
  }
  // Before the connection opens nothing needs sending: its first subscription is built from the
  // token map as it stands then.
  if (conexao.aberta) {
    if (!liberados.empty()) conexao.tx.enviar(mensagem_de_inscricao(liberados, "unsubscribe"));
    if (!reinscrever.empty()) {
      conexao.tx.enviar(mensagem_de_inscricao(reinscrever, "unsubscribe"));
      conexao.tx.enviar(mensagem_de_inscricao(reinscrever, "subscribe"));
    }
  }
  if (conexao.tokens.empty()) conexao.ocioso_desde = std::chrono::steady_clock::now();
}

std::optional<std::string> book_abrir(CentralDoBook& central, const std::string& janela, const std::string& canal,
                                      const std::vector<std::string>& tokens) {
  if (!tokens_validos(tokens)) return "tokens inválidos";

  bool aberta = false;
  {
    std::lock_guard trava(central.estado->trava);
    EstadoDaCentral& estado = central.estado->estado;
    if (estado.canais.contains(canal)) return std::nullopt;

    const std::uint64_t id = escolher_conexao(central, estado, tokens);
    auto conexao_it = estado.conexoes.find(id);
    if (conexao_it == estado.conexoes.end()) {
      std::fputs("conexão recém escolhida\n", stderr);
      std::abort();
    }
    Conexao& conexao = conexao_it->second;
    // Clears the idle mark, or the connection's next tick could end it under the new channel.
    conexao.ocioso_desde.reset();
    std::vector<std::string> novos;
    for (const auto& token : tokens) {
      // Only a count rising from 0 needs a subscribe message.
      if (conexao.tokens[token]++ == 0) novos.push_back(token);
    }
    aberta = conexao.aberta;
    if (aberta && !novos.empty()) conexao.tx.enviar(mensagem_de_inscricao(novos, "subscribe"));
    estado.canais.emplace(canal, Canal{.janela = janela, .tokens = tokens, .conexao = id});
  }
  // Emitted after the lock is released. If the connection is still being made, its task announces
  // the channel once connected.
  if (aberta) emitir(central.saida, janela, EventoDoBook::aberto(canal));
  return std::nullopt;
}

void book_fechar(CentralDoBook& central, const std::string& canal, std::optional<std::uint16_t> codigo) {
  std::lock_guard trava(central.estado->trava);
  fechar_canal(central.estado->estado, canal, codigo.value_or(CODIGO_NORMAL));
}

nlohmann::json book_situacao(CentralDoBook& central) {
  std::lock_guard trava(central.estado->trava);
  const EstadoDaCentral& estado = central.estado->estado;
  std::uint64_t abertas = 0;
  std::uint64_t tokens = 0;
  for (const auto& [id, conexao] : estado.conexoes) {
    if (conexao.aberta) ++abertas;
    // A token shared by several channels of one connection counts once.
    tokens += conexao.tokens.size();
  }
  return nlohmann::json{
      {"abertas", abertas}, {"canais", estado.canais.size()}, {"conexoes", estado.conexoes.size()}, {"tokens", tokens}};
}

void fechar_canais_da_janela(CentralDoBook& central, const std::string& janela) {
  std::lock_guard trava(central.estado->trava);
  EstadoDaCentral& estado = central.estado->estado;
  // The names are collected first, since closing erases from the map being searched.
  for (const auto& nome : canais_da_janela(estado.canais, janela)) fechar_canal(estado, nome, CODIGO_NORMAL);
}

void book_reiniciar_janela(CentralDoBook& central, const std::string& janela) {
  fechar_canais_da_janela(central, janela);
}

}  // namespace velatrix::book
