#include "vorlaquin/store-apple/lookup.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <span>

#include "client_shared.hpp"
#include "vorlaquin/store-apple/itunes.hpp"

namespace vorlaquin::store_apple {

struct LookupCache::State {
    struct Entry {
        std::optional<AppSummary> app;
        MonoTime stored_at;
        std::uint64_t last_use = 0;
    };
    std::uint64_t capacity = 0;
    netkit::Duration ttl{};
    std::shared_ptr<Clock> clock;
    mutable std::mutex mutex;
    std::uint64_t counter = 0;
    std::map<std::pair<std::string, std::string>, Entry> entries;
};

LookupCache::LookupCache(std::uint64_t capacity, netkit::Duration ttl, std::shared_ptr<Clock> clock)
    : state_(std::make_unique<State>()) {
    state_->capacity = capacity;
    state_->ttl = ttl;
    state_->clock = std::move(clock);
}

LookupCache::~LookupCache() = default;

std::optional<LookupCache::Hit> LookupCache::probe(const std::string& country,
                                                   const std::string& id) {
    const MonoTime now = state_->clock->monotonic();
    std::lock_guard lock(state_->mutex);
    ++state_->counter;
    auto it = state_->entries.find({country, id});
    if (it == state_->entries.end()) return std::nullopt;
    auto age = now - it->second.stored_at;
    if (age < MonoTime::duration::zero()) age = MonoTime::duration::zero();
    if (age >= state_->ttl) {
        state_->entries.erase(it);
        return std::nullopt;
    }
    it->second.last_use = state_->counter;
    return Hit{it->second.app};
}

void LookupCache::put(const std::string& country, const std::string& id,
                      std::optional<AppSummary> app) {
    const MonoTime now = state_->clock->monotonic();
    std::lock_guard lock(state_->mutex);
    ++state_->counter;
    state_->entries.insert_or_assign({country, id},
                                     State::Entry{std::move(app), now, state_->counter});
    while (state_->entries.size() > state_->capacity) {
        auto oldest = state_->entries.begin();
        for (auto it = state_->entries.begin(); it != state_->entries.end(); ++it) {
            if (it->second.last_use < oldest->second.last_use) oldest = it;
        }
        state_->entries.erase(oldest);
    }
}

std::size_t LookupCache::size() const {
    std::lock_guard lock(state_->mutex);
    return state_->entries.size();
}

void remember_apps(LookupCache& cache, const std::string& country,
                   const std::map<std::string, AppSummary>& apps) {
    for (const auto& [id, app] : apps) cache.put(country, id, app);
}

namespace {

constexpr std::string_view kLookupLabel = "lookup";

UtcTime seen_cutoff(const AppStoreClient& client) {
    const UtcTime now = client.http().clock().now();
    // The earliest instant a calendar date can name.
    constexpr std::chrono::sys_days kEarliest{std::chrono::year::min() / 1 / 1};
    const auto span = now - UtcTime{kEarliest};
    if (client.config().seen_apps_max_age > span) return now - std::chrono::hours{24};
    return now - client.config().seen_apps_max_age;
}

// One request of the lookup service for `ids` (normalized) in the market `country`.
Result<std::string, AppStoreError> fetch_lookup_batch(const AppStoreClient& client,
                                                      const std::string& country,
                                                      std::span<const std::string> ids,
                                                      const std::stop_token& stop) {
    std::string joined;
    for (const auto& id : ids) {
        if (!joined.empty()) joined += ',';
        joined += id;
    }
    netkit::RequestSpec spec(client.config().itunes_base + "/lookup");
    spec = netkit::with_query_param(std::move(spec), "id", joined);
    spec = netkit::with_query_param(std::move(spec), "country", country);
    spec = netkit::with_query_param(std::move(spec), "entity", "software");
    return client.fetch(kItunesHostKey, spec, kLookupLabel, stop);
}

std::size_t lookup_batch_size(const AppStoreClient& client) {
    return std::max<std::uint64_t>(client.config().lookup_batch_size, 1);
}

// Holds the lookup gate for one lookup, however it ends.
class GateTurn {
  public:
    explicit GateTurn(LookupGate& gate) : gate_(gate) {}
    ~GateTurn() { gate_.leave(); }
    GateTurn(const GateTurn&) = delete;
    GateTurn& operator=(const GateTurn&) = delete;

  private:
    LookupGate& gate_;
};

}  // namespace

Result<std::vector<AppSummary>, AppStoreError> lookup_apps(const AppStoreClient& client,
                                                           std::string_view country_text,
                                                           const std::vector<std::string>& raw_ids,
                                                           std::stop_token stop) {
    const std::string country = VQ_TRY(normalize_country(country_text));
    const std::vector<std::string> ids = VQ_TRY(normalize_app_ids(raw_ids));
    if (!client.shared().lookup_gate.enter(stop)) return unexpected(cancelled_error());
    GateTurn turn(client.shared().lookup_gate);
    LookupCache& cache = client.lookup_cache();

    std::map<std::string, std::optional<AppSummary>> cached;
    std::vector<std::string> misses;
    for (const auto& id : ids) {
        if (auto hit = cache.probe(country, id)) {
            cached.emplace(id, std::move(hit->app));
        } else {
            misses.push_back(id);
        }
    }

    std::map<std::string, AppSummary> seen;
    if (auto source = client.seen_apps_source(); source && !misses.empty()) {
        for (auto& app : source->seen_apps(country, misses, seen_cutoff(client))) {
            if (std::find(misses.begin(), misses.end(), app.id) != misses.end()) {
                seen.insert_or_assign(app.id, std::move(app));
            }
        }
        remember_apps(cache, country, seen);
        std::erase_if(misses, [&](const std::string& id) { return seen.contains(id); });
    }

    std::map<std::string, AppSummary> fetched;
    const std::size_t batch = lookup_batch_size(client);
    for (std::size_t start = 0; start < misses.size(); start += batch) {
        const std::size_t end = std::min(misses.size(), start + batch);
        const std::string body = VQ_TRY(fetch_lookup_batch(
            client, country, std::span<const std::string>(misses).subspan(start, end - start),
            stop));
        auto apps = VQ_TRY(parse_itunes_summaries(body));
        std::set<std::string> answered;
        for (auto& app : apps) {
            cache.put(country, app.id, app);
            answered.insert(app.id);
            fetched.insert_or_assign(app.id, std::move(app));
        }
        for (std::size_t i = start; i < end; ++i) {
            if (!answered.contains(misses[i])) cache.put(country, misses[i], std::nullopt);
        }
    }

    std::vector<AppSummary> out;
    for (const auto& id : ids) {
        if (auto c = cached.find(id); c != cached.end()) {
            if (c->second) out.push_back(*c->second);
        } else if (auto s = seen.find(id); s != seen.end()) {
            out.push_back(s->second);
        } else if (auto f = fetched.find(id); f != fetched.end()) {
            out.push_back(f->second);
        }
    }
    return out;
}

Result<std::vector<LookupFacts>, AppStoreError> lookup_app_facts(
    const AppStoreClient& client, std::string_view country_text,
    const std::vector<std::string>& raw_ids, std::stop_token stop) {
    const std::string country = VQ_TRY(normalize_country(country_text));
    const std::vector<std::string> ids = VQ_TRY(normalize_app_ids(raw_ids));
    std::vector<LookupFacts> out;
    const std::size_t batch = lookup_batch_size(client);
    for (std::size_t start = 0; start < ids.size(); start += batch) {
        const std::size_t count = std::min(ids.size() - start, batch);
        const std::string body = VQ_TRY(fetch_lookup_batch(
            client, country, std::span<const std::string>(ids).subspan(start, count), stop));
        for (auto& facts : VQ_TRY(parse_lookup_apps(body))) out.push_back(std::move(facts));
    }
    return out;
}

}  // namespace vorlaquin::store_apple
