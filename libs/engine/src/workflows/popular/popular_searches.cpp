#include "vorlaquin/engine/popular/popular_searches.hpp"

#include <algorithm>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/store-apple/hints.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::string_view kPopularLog = "engine::workflows::popular";

// The App Store market of the country, found as the catalogue finds it (trimmed, case ignored).
ApiResult<const rules::MarketInfo*> app_store_market(std::string_view country) {
    const rules::MarketInfo* market = rules::find_market(Store::apple, country);
    if (market == nullptr) {
        return unexpected(
            api_error_invalid_input("unknown market \"" + std::string(country) + "\""));
    }
    return market;
}

// The lower-cased labels of the project's keywords; none without a project id.
ApiResult<std::vector<std::string>> tracked_labels(Engine& engine,
                                                   std::optional<std::string_view> project_id) {
    if (!project_id || trim_unicode(*project_id).empty()) return std::vector<std::string>{};
    const std::int64_t id = VQ_TRY(parse_id("project", *project_id));
    const auto keywords = VQ_TRY(with_db(
        engine, [&](storage::Connection& conn) { return storage::list_keywords(conn, id); }));
    return lowercase_all(keywords);
}

}  // namespace

const std::vector<std::string_view>& popular_search_endings() {
    static const std::vector<std::string_view> endings = {"",   " ",  " a", " f",
                                                          " s", " t", " p", " m"};
    return endings;
}

std::vector<std::string> unique_phrases(const std::vector<std::vector<std::string>>& lists) {
    std::vector<std::string> phrases;
    for (const auto& list : lists) {
        for (const auto& text : list) {
            std::string phrase = unicode_lower(trim_unicode(text));
            if (phrase.empty()) continue;
            if (std::find(phrases.begin(), phrases.end(), phrase) != phrases.end()) continue;
            phrases.push_back(std::move(phrase));
        }
    }
    if (phrases.size() > kPopularSearchesMax) phrases.resize(kPopularSearchesMax);
    return phrases;
}

std::vector<std::string> lowercase_all(const std::vector<storage::KeywordRow>& keywords) {
    std::vector<std::string> labels;
    labels.reserve(keywords.size());
    for (const auto& keyword : keywords) labels.push_back(unicode_lower(keyword.label));
    return labels;
}

ApiResult<std::uint32_t> require_storefront_id(std::optional<std::uint32_t> storefront_id) {
    if (!storefront_id) {
        return unexpected(api_error_invalid_input("no App Store storefront for this market"));
    }
    return *storefront_id;
}

ApiResult<PopularSearches> popular_searches(Engine& engine,
                                            std::optional<std::string_view> project_id, Store store,
                                            std::string_view country, std::string_view seed,
                                            std::stop_token stop) {
    if (engine.data_bundle) (void)current_audit_tables(*engine.data_bundle);
    PopularSearches result;
    result.seed = unicode_lower(trim_unicode(seed));
    const std::size_t chars = char_count(result.seed);
    if (chars == 0 || chars > kPopularSeedMaxChars) {
        return unexpected(api_error_invalid_input("type a seed word (1\u201360 characters)"));
    }
    result.country = ascii_lower(country);
    if (store == Store::google) return result;

    const rules::MarketInfo* market = VQ_TRY(app_store_market(result.country));
    VQ_TRY(require_storefront_id(market->appleStorefrontId));

    std::vector<std::vector<std::string>> lists;
    for (const auto ending : popular_search_endings()) {
        const std::string term = result.seed + std::string(ending);
        auto hints =
            store_apple::search_hints(*engine.store_clients.app_store, *market, term, stop);
        if (hints) {
            lists.push_back(std::move(*hints));
            continue;
        }
        ApiError error = store_apple_error_to_api(std::move(hints).error());
        if (lists.empty()) return unexpected(std::move(error));
        log_event(LogLevel::info, kPopularLog, "hint request skipped", {{"error", error.message}});
    }

    const auto labels = VQ_TRY(tracked_labels(engine, project_id));
    std::uint32_t position = 0;
    for (auto& phrase : unique_phrases(lists)) {
        const bool tracked = std::find(labels.begin(), labels.end(), phrase) != labels.end();
        result.searches.push_back({std::move(phrase), ++position, tracked});
    }
    result.supported = true;
    return result;
}

}  // namespace vorlaquin::engine
