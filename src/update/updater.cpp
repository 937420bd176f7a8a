/*
 * Takes an update from feed to disk in steps that share the `held_` map: check stores an offer
 * under a new rid, download attaches its verified bytes, install hands those bytes to the
 * installer, and release drops the entry. The mutex guards the map and the rid counter but is not
 * held during network or disk work, so an entry can vanish between two steps and is looked up
 * again. The rest is a single-thread job queue and a wrapper that turns exceptions into refusals.
 */
#include "update/updater.h"

#include <variant>

#include "update/signature.h"

namespace velatrix::update {
namespace {

using nlohmann::json;
using shell::Answer;

constexpr std::size_t kMaxFeedBytes = std::size_t{1} << 20;

const char* const kUnknownRid = "no such update (unknown or released)";
const char* const kStopped = "the updater has stopped";

// The check's answer carries the feed two levels down ({"ok": {"rawJson": …}}):
// no deeper than a page's own call may be.
static_assert(kMaxFeedDepth + 2 <= shell::kMaxMessageDepth);

}  // namespace

Updater::Updater(shell::UpdaterSettings settings, std::string running_version, std::unique_ptr<Installer> installer,
                 Fetch fetch)
    : settings_(std::move(settings)),
      running_(std::move(running_version)),
      installer_(std::move(installer)),
      fetch_(std::move(fetch)) {}

Updater::Fetch Updater::https_fetch(net::StreamOptions options) {
  return [options = std::move(options)](const std::string& url, const net::StreamHandlers& handlers) {
    return net::stream_get(url, options, handlers);
  };
}

// Accepts only what the JSON library holds as an unsigned integer: 7 passes, while -7, 7.5 and "7"
// are treated like a missing rid.
std::optional<std::uint64_t> Updater::rid_of(const json& args) const {
  auto it = args.find("rid");
  if (it == args.end() || !it->is_number_unsigned()) return std::nullopt;
  return it->get<std::uint64_t>();
}

void Updater::stop() { stopped_ = true; }

net::StreamHandlers Updater::stoppable(net::StreamHandlers handlers) const {
  // The handler captures `this`, so the updater must outlive each fetch it starts. The flag is
  // atomic because stop may be called from another thread than the one fetching.
  handlers.cancelled = [this] { return stopped_.load(); };
  return handlers;
}

Answer Updater::check() {
  if (stopped_) return Answer::refuse(kStopped);
  if (settings_.endpoints.empty()) return Answer::refuse("the updater has no feed address");
  std::string error;
  // Addresses are tried in order, and only a failed fetch or an overlong body moves on to the
  // next. A feed that was fetched settles the answer, even if it is refused or offers nothing; if
  // no address works, the last error is returned.
  for (const auto& endpoint : settings_.endpoints) {
    std::string body;
    bool too_long = false;
    net::StreamHandlers handlers;
    handlers.chunk = [&](std::string_view chunk) {
      // Tested before appending, so the body never exceeds the limit: 1,048,000 bytes held plus a
      // chunk of 1,000 is over 1,048,576 and the chunk is dropped. The flag is judged once the
      // fetch returns.
      if (body.size() + chunk.size() > kMaxFeedBytes) {
        too_long = true;
        return;
      }
      body.append(chunk);
    };
    if (auto failed = fetch_(endpoint, stoppable(std::move(handlers)))) {
      error = "could not fetch the update feed: " + *failed;
      continue;
    }
    if (too_long) {
      error = "the update feed is too long";
      continue;
    }
    auto read = read_feed(body, running_, kPlatform);
    if (auto* refusal = std::get_if<FeedRefusal>(&read)) return Answer::refuse(refusal->text);
    auto& offer = std::get<std::optional<Offer>>(read);
    if (!offer) return Answer::reply(nullptr);
    // Built before the offer is moved into the map below, since it reads the offer's fields.
    json reply = {
        {"version", offer->version},
        {"currentVersion", running_},
        {"date", offer->date ? json(*offer->date) : json(nullptr)},
        {"body", offer->notes ? json(*offer->notes) : json(nullptr)},
        {"rawJson", json::parse(offer->raw_json)},
    };
    std::lock_guard lock(mutex_);
    // The counter only goes up, so the rid of a released update is not given to a later one.
    const std::uint64_t rid = next_rid_++;
    held_.emplace(rid, Held{std::move(*offer), nullptr});
    reply["rid"] = rid;
    return Answer::reply(std::move(reply));
  }
  return Answer::refuse(error);
}

Answer Updater::download(const json& args, const Progress& progress) {
  if (stopped_) return Answer::refuse(kStopped);
  auto rid = rid_of(args);
  if (!rid) return Answer::refuse("rid must be a number");
  Package package;
  {
    // Copies the package details out so that the lock is free during the download.
    std::lock_guard lock(mutex_);
    auto it = held_.find(*rid);
    if (it == held_.end()) return Answer::refuse(kUnknownRid);
    package = it->second.offer.package;
  }
  // Read before the fetch, so an unusable key is refused without downloading anything.
  auto key = read_public_key(settings_.pubkey);
  if (auto* refusal = std::get_if<SignatureRefusal>(&key)) return Answer::refuse(refusal->text);

  std::vector<std::uint8_t> bytes;
  net::StreamHandlers handlers;
  handlers.start = [&](std::optional<std::uint64_t> length) {
    // The fetch refuses a length over its cap before this; a fetch of
    // another kind is held to the same cap here.
    static const std::size_t kCap = net::StreamOptions().max_body_bytes;
    // The announced length only sizes the buffer in advance; one above the cap reserves nothing.
    if (length && *length <= kCap) bytes.reserve(static_cast<std::size_t>(*length));
    progress({{"rid", *rid}, {"event", "started"}, {"contentLength", length.value_or(0)}});
  };
  handlers.chunk = [&](std::string_view chunk) {
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    progress({{"rid", *rid}, {"event", "progress"}, {"chunkLength", chunk.size()}});
  };
  if (auto failed = fetch_(package.url, stoppable(std::move(handlers)))) {
    return Answer::refuse("could not download the update: " + *failed);
  }
  // Marks the end of the transfer, not success: the signature is checked afterwards and may still
  // refuse the package.
  progress({{"rid", *rid}, {"event", "finished"}});

  if (auto bad = verify(bytes, package.signature, std::get<PublicKey>(key))) return Answer::refuse(*bad);
  std::lock_guard lock(mutex_);
  // The lock was free during the fetch, so the earlier iterator cannot be reused and the entry may
  // be gone.
  auto it = held_.find(*rid);
  if (it == held_.end()) return Answer::refuse(kUnknownRid);  // released meanwhile
  it->second.verified = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  return Answer::reply(nullptr);
}

Answer Updater::install(const json& args) {
  auto rid = rid_of(args);
  if (!rid) return Answer::refuse("rid must be a number");
  std::shared_ptr<const std::vector<std::uint8_t>> verified;
  {
    std::lock_guard lock(mutex_);
    auto it = held_.find(*rid);
    if (it == held_.end()) return Answer::refuse(kUnknownRid);
    // Sharing ownership keeps the bytes alive through the install even if the entry is released
    // meanwhile.
    verified = it->second.verified;
  }
  if (!verified) return Answer::refuse("the update has not been downloaded and verified");
  if (auto failed = installer_->install(*verified)) return Answer::refuse("could not install the update: " + *failed);
  return Answer::reply(nullptr);
}

Answer Updater::download_and_install(const json& args, const Progress& progress) {
  Answer downloaded = download(args, progress);
  if (downloaded.refused) return downloaded;
  return install(args);
}

Answer Updater::release(const json& args) {
  auto rid = rid_of(args);
  if (!rid) return Answer::refuse("rid must be a number");
  std::lock_guard lock(mutex_);
  if (held_.erase(*rid) == 0) return Answer::refuse(kUnknownRid);
  return Answer::reply(nullptr);
}

Answer guarded(const std::function<Answer()>& job) {
  try {
    return job();
  } catch (const std::exception& e) {
    return Answer::refuse(std::string("the update job failed: ") + e.what());
  } catch (...) {
    return Answer::refuse("the update job failed");
  }
}

Worker::Worker()
    : thread_([this] {
        for (;;) {
          std::function<void()> job;
          {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Tests the queue and not the flag, so jobs still waiting when the worker stops are
            // run before the thread ends.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
          }
          try {
            // Runs without the lock, so other threads, or the job itself, can post meanwhile.
            job();
          } catch (...) {  // NOLINT(bugprone-empty-catch): no exception leaves the thread; jobs answer their own
          }
        }
      }) {}

Worker::~Worker() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that the change cannot fall between the thread's test of the flag and
    // its going to sleep, which would lose the wake-up and hang the join.
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void Worker::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

}  // namespace velatrix::update
