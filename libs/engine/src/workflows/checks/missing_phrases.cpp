#include "vorlaquin/engine/checks/missing_phrases.hpp"

#include <algorithm>
#include <map>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/projects/localize_keywords.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/rules/next_action.hpp"

namespace vorlaquin::engine {

namespace {

struct MissingPhraseRow {
    std::int64_t keyword_id = 0;
    std::string country;
    bool english_only = false;
};

constexpr std::string_view kMissingPhrasesSql =
    "SELECT k.id, m.country, k.english_only FROM keywords k\n"
    "JOIN project_markets m ON m.project_id = k.project_id\n"
    "LEFT JOIN terms t ON t.keyword_id = k.id AND t.country = m.country\n"
    "WHERE k.project_id = ?1 AND k.hidden = 0 AND t.id IS NULL\n"
    "ORDER BY k.id, m.position, m.country";

bool searched_in_english(Store store, std::string_view country) {
    const rules::MarketInfo* market = rules::find_market(store, country);
    if (market == nullptr) return false;
    if (market->englishSearch) return true;
    if (!market->keywordLocale) return false;
    return rules::locale_language(*market->keywordLocale) == "en";
}

}  // namespace

ApiResult<std::vector<MissingPhraseGroup>> missing_phrase_groups(
    Engine& engine, const storage::ProjectRow& project,
    const std::optional<std::vector<std::string>>& markets) {
    const auto rows = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::query_list(conn, kMissingPhrasesSql,
                                   [](const storage::Row& row)
                                       -> storage::StorageResult<MissingPhraseRow> {
                                       MissingPhraseRow out;
                                       VQ_TRY(row.read(0, out.keyword_id, out.country,
                                                       out.english_only));
                                       return out;
                                   },
                                   project.id);
    }));
    std::map<std::int64_t, std::vector<std::string>> by_keyword;
    for (const auto& row : rows) {
        if (markets && std::find(markets->begin(), markets->end(), row.country) == markets->end()) {
            continue;
        }
        if (row.english_only && !searched_in_english(project.store, row.country)) continue;
        by_keyword[row.keyword_id].push_back(row.country);
    }
    // std::vector's ordering is the element-wise byte order with a prefix first.
    std::map<std::vector<std::string>, std::vector<std::int64_t>> groups;
    for (auto& [keyword, countries] : by_keyword) groups[countries].push_back(keyword);
    std::vector<MissingPhraseGroup> out;
    for (auto& [countries, keywords] : groups) out.push_back({countries, std::move(keywords)});
    return out;
}

ApiStatus fill_missing_phrases(const JobContext& ctx, const storage::ProjectRow& project,
                               const std::optional<std::vector<std::string>>& markets) {
    const auto groups = VQ_TRY(missing_phrase_groups(ctx.engine(), project, markets));
    if (groups.empty()) return {};
    log_event(LogLevel::info, "engine::workflows::keywords", "filling missing keyword phrases",
              {{"project", std::to_string(project.id)}, {"groups", std::to_string(groups.size())}});
    for (const auto& group : groups) {
        LocalizeRun run;
        run.keyword_ids = group.keyword_ids;
        run.markets = group.countries;
        run.done = 0;
        run.total = 1;
        VQ_TRY(localize_project_keywords(ctx, project, run));
    }
    return {};
}

}  // namespace vorlaquin::engine
