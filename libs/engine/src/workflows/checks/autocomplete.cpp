#include "vorlaquin/engine/checks/autocomplete.hpp"
#include "vorlaquin/engine/stores/markets.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/checks/estimates.hpp"
#include "vorlaquin/engine/checks/snapshot.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/local_time.hpp"
#include "vorlaquin/rules/action_key.hpp"
#include "vorlaquin/rules/estimates.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/store-apple/client.hpp"
#include "vorlaquin/store-apple/hints.hpp"
#include "vorlaquin/store-google/batchexecute.hpp"
#include "vorlaquin/store-google/client.hpp"
#include "vorlaquin/store-google/rpc_calls.hpp"
#include "vorlaquin/store-google/text.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::string_view kAutocompleteTarget = "engine::workflows::check::autocomplete";
constexpr std::size_t kPrefixLengths[] = {1, 2, 3, 4, 6, 8, 11};

using storage::AutocompleteSignal;
using storage::AutocompleteSignalKind;
using HintList = std::vector<std::string>;

ApiError unreadable_list(std::string_view what) {
    return api_error(codes::storage_error, "unreadable autocomplete list: " + std::string(what));
}

ApiResult<HintList> parse_hints(const std::string& text) {
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_array()) return unexpected(unreadable_list("hints are not a list"));
    HintList hints;
    for (const auto& item : doc) {
        if (!item.is_string()) return unexpected(unreadable_list("a hint is not a text"));
        hints.push_back(item.get<std::string>());
    }
    return hints;
}

struct MarketContext {
    Engine& engine;
    const JobContext& ctx;
    Store store;
    std::string country;
    Day today;
    Day cutoff;
    std::uint32_t requests = 0;
    std::uint32_t limit = 0;
    bool network = true;

    ApiResult<HintList> fetch_apple(const rules::MarketInfo& market, const std::string& prefix) {
        if (!market.appleStorefrontId) {
            return unexpected(api_error_invalid_input("no Apple storefront id"));
        }
        auto hints = store_apple::search_hints(*engine.store_clients.app_store, market, prefix,
                                               ctx.token());
        if (!hints) return unexpected(store_apple_error_to_api(std::move(hints).error()));
        return std::move(*hints);
    }

    ApiResult<HintList> fetch_google(const rules::MarketInfo& market, const std::string& prefix) {
        const std::string trimmed(trim_unicode(prefix));
        if (trimmed.empty()) return HintList{};
        const auto& client = *engine.store_clients.play_store;
        auto answer = store_google::play_batchexecute(client, {store_google::suggest_call(trimmed)},
                                                      store_google::trim_ascii_lower(country),
                                                      market.searchLanguage, ctx.token());
        if (!answer) return unexpected(store_google_error_to_api(std::move(answer).error()));
        auto envelopes = store_google::parse_batchexecute(*answer);
        if (!envelopes) return unexpected(store_google_error_to_api(std::move(envelopes).error()));
        auto hints = store_google::read_suggestions(*envelopes);
        if (!hints) {
            const auto& error = hints.error();
            if (error.is(store_google::PlayStoreError::Kind::Parse) &&
                error.parse.kind == store_google::PlayParseError::Kind::RpcRefused) {
                client.pacer().slow_down();
            }
            return unexpected(store_google_error_to_api(std::move(hints).error()));
        }
        return std::move(*hints);
    }

    ApiResult<HintList> fetch(const std::string& prefix) {
        const rules::MarketInfo* market = VQ_TRY(require_market(store, country));
        return store == Store::apple ? fetch_apple(*market, prefix) : fetch_google(*market, prefix);
    }

    // The hint list of one candidate prefix: stored and fresh, else fetched while the call may
    // still ask the store; none when neither.
    ApiResult<std::optional<HintList>> hint_list(const std::string& prefix) {
        const auto stored = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
            return storage::read_autocomplete_list(conn, store, country, prefix);
        }));
        if (stored) {
            const auto day = parse_day(stored->day);
            if (!day) return unexpected(unreadable_list("day " + stored->day));
            if (*day >= cutoff) return std::optional<HintList>(VQ_TRY(parse_hints(stored->hints)));
        }
        if (!network || requests >= limit) return std::optional<HintList>{};
        VQ_TRY(job_checkpoint(ctx));
        ++requests;
        auto fetched = fetch(prefix);
        if (!fetched && ctx.stop_requested()) return unexpected(cancelled_error());
        if (!fetched) {
            if (fetched.error().code == codes::cancelled) return unexpected(fetched.error());
            if (fetched.error().code == codes::rate_limited) network = false;
            log_event(LogLevel::info, kAutocompleteTarget, "autocomplete request failed",
                      {{"store", std::string(store_wire_name(store))},
                       {"country", country},
                       {"prefix", prefix},
                       {"error", fetched.error().message}});
            return std::optional<HintList>{};
        }
        VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
            return storage::save_autocomplete_list(conn, store, country, prefix, today, *fetched);
        }));
        return std::optional<HintList>(std::move(*fetched));
    }

    // The signal of one phrase, or none when it has neither a stored nor a decided one.
    ApiResult<std::optional<AutocompleteSignal>> signal_of(const std::string& phrase) {
        const auto stored = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
            return storage::read_autocomplete_signal(conn, store, country, phrase);
        }));
        if (stored && stored->day >= cutoff) return stored;
        const std::string key = rules::normalize_key(phrase);
        const std::vector<std::string> candidates = autocomplete_candidates(key);
        std::vector<HintList> lists;
        for (const auto& candidate : candidates) {
            auto list = VQ_TRY(hint_list(candidate));
            if (!list) return stored;
            lists.push_back(std::move(*list));
            if (auto decided = evaluate_hint_lists(phrase, key, candidates, lists)) {
                decided->day = today;
                VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
                    return storage::save_autocomplete_signal(conn, store, country, phrase, today,
                                                             *decided);
                }));
                return decided;
            }
        }
        return stored;
    }
};

}  // namespace

storage::AutocompleteInput autocomplete_input(const AutocompleteSignals& signals,
                                              const std::string& phrase) {
    using storage::AutocompleteKind;
    if (!signals.curve) return {AutocompleteKind::off};
    const auto it = signals.signals.find(phrase);
    if (it == signals.signals.end()) return {AutocompleteKind::missing};
    switch (it->second.kind) {
        case AutocompleteSignalKind::suggested:
            return {AutocompleteKind::suggested, it->second.prefix_chars.value_or(1),
                    it->second.position.value_or(1)};
        case AutocompleteSignalKind::extended:
            return {AutocompleteKind::extended};
        case AutocompleteSignalKind::unsuggested:
            return {AutocompleteKind::unsuggested};
    }
    return {AutocompleteKind::missing};
}

std::vector<std::string> autocomplete_candidates(std::string_view key) {
    std::vector<std::string> out;
    if (!key.empty()) out.emplace_back(key);
    const std::size_t length = char_count(key);
    for (std::size_t n : kPrefixLengths) {
        if (n >= length) break;
        std::string prefix(trim_unicode(truncate_chars(key, n)));
        if (prefix.empty() || std::find(out.begin(), out.end(), prefix) != out.end()) continue;
        out.push_back(std::move(prefix));
    }
    return out;
}

std::optional<AutocompleteSignal> evaluate_hint_lists(
    std::string_view phrase, std::string_view key, std::span<const std::string> candidates,
    std::span<const std::vector<std::string>> lists) {
    if (lists.empty()) return std::nullopt;
    const auto own = rules::autocomplete_position(phrase, lists[0]);
    bool extended = false;
    if (!own) {
        for (const auto& hint : lists[0]) {
            const std::string hint_key = rules::normalize_key(hint);
            if (hint_key.size() > key.size() && hint_key.starts_with(key)) {
                extended = true;
                break;
            }
        }
        if (!extended) return AutocompleteSignal{{}, AutocompleteSignalKind::unsuggested, {}, {}};
    }
    for (std::size_t i = 1; i < lists.size(); ++i) {
        if (auto place = rules::autocomplete_position(phrase, lists[i])) {
            return AutocompleteSignal{{},
                                      AutocompleteSignalKind::suggested,
                                      static_cast<std::uint32_t>(char_count(candidates[i])),
                                      *place};
        }
    }
    if (lists.size() < candidates.size()) return std::nullopt;
    if (own) {
        return AutocompleteSignal{{},
                                  AutocompleteSignalKind::suggested,
                                  static_cast<std::uint32_t>(char_count(key)),
                                  *own};
    }
    return AutocompleteSignal{{}, AutocompleteSignalKind::extended, {}, {}};
}

ApiResult<AutocompleteSignals> collect_autocomplete_signals(Engine& engine, const JobContext& ctx,
                                                            Store store, std::string_view country,
                                                            std::span<const std::string> phrases,
                                                            bool cached_only) {
    AutocompleteSignals result;
    const auto tables = load_autocomplete_tables(engine, store);
    if (!tables) return result;
    result.curve = *curve_for(*tables, store);

    const Day today = local_today(engine);
    const std::uint32_t age = std::max<std::uint32_t>(tables->max_age_days, 1);
    MarketContext market{
        engine, ctx, store, std::string(country), today, today - std::chrono::days(age - 1)};
    market.limit = tables->max_requests_per_market;
    market.network = !cached_only;

    for (const auto& phrase : phrases) {
        if (result.signals.contains(phrase)) continue;
        auto signal = market.signal_of(phrase);
        if (!signal) {
            if (signal.error().code == codes::cancelled) return unexpected(signal.error());
            log_event(LogLevel::info, kAutocompleteTarget, "autocomplete signal skipped",
                      {{"phrase", phrase}, {"error", signal.error().message}});
            continue;
        }
        if (*signal) result.signals.insert_or_assign(phrase, std::move(**signal));
    }
    log_event(LogLevel::info, kAutocompleteTarget, "autocomplete signals",
              {{"store", std::string(store_wire_name(store))},
               {"country", std::string(country)},
               {"phrases", std::to_string(phrases.size())},
               {"signals", std::to_string(result.signals.size())},
               {"requests", std::to_string(market.requests)}});
    return result;
}

}  // namespace vorlaquin::engine
