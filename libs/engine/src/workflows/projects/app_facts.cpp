#include "vorlaquin/engine/projects/app_facts.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/numbers.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/views/field_sink.hpp"
#include "vorlaquin/engine/views/writers.hpp"
#include "vorlaquin/store-apple/lookup.hpp"

namespace vorlaquin::engine {

namespace {

bool all_ascii_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Ratings per whole day since the release, one decimal (halves away from zero); a release less than
// two days ago (or in the future) counts as one day.
std::optional<double> ratings_per_day(const std::optional<std::string>& released_at,
                                      std::uint64_t rating_count, UtcTime now) {
    if (!released_at) return std::nullopt;
    const auto released = parse_rfc3339(*released_at);
    if (!released) return std::nullopt;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - *released).count();
    const std::int64_t days = std::max<std::int64_t>(seconds / 86'400, 1);
    return round_one_decimal(static_cast<double>(rating_count) / static_cast<double>(days));
}

}  // namespace

nlohmann::ordered_json app_facts_json(const AppFactsView& facts) {
    OrderedJsonValueSink sink;
    write_app_facts(sink, facts);
    return sink.take();
}

ApiResult<std::vector<AppFactsView>> load_app_facts(Engine& engine, Store store,
                                                    std::string_view country,
                                                    const std::vector<std::string>& ids) {
    if (ids.size() > kAppFactsLimit) {
        return unexpected(api_error_invalid_input(
            "ask for at most " + std::to_string(kAppFactsLimit) + " apps at a time"));
    }
    if (store != Store::apple) return std::vector<AppFactsView>{};
    std::vector<std::string> kept;
    for (const std::string& id : ids) {
        const std::string_view trimmed = trim_unicode(id);
        if (all_ascii_digits(trimmed)) kept.emplace_back(trimmed);
    }
    if (kept.empty()) return std::vector<AppFactsView>{};
    auto facts = store_apple::lookup_app_facts(*engine.store_clients.app_store,
                                               ascii_lower(country), kept, engine.shutdown_token());
    if (!facts) return unexpected(store_apple_error_to_api(std::move(facts).error()));
    return facts_from_lookup(std::move(*facts), kept, engine.clock().now());
}

std::vector<AppFactsView> facts_from_lookup(std::vector<store_apple::LookupFacts> facts,
                                            const std::vector<std::string>& asked, UtcTime now) {
    std::vector<AppFactsView> rows;
    for (auto& fact : facts) {
        if (std::find(asked.begin(), asked.end(), fact.id) == asked.end()) continue;
        AppFactsView row;
        row.ratings_per_day = ratings_per_day(fact.release_date, fact.rating_count, now);
        row.id = std::move(fact.id);
        row.released_at = std::move(fact.release_date);
        row.updated_at = std::move(fact.current_version_release_date);
        row.version = std::move(fact.version);
        row.price = std::move(fact.formatted_price);
        row.rating_count = fact.rating_count;
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace vorlaquin::engine
