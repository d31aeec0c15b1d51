// Step 11: keywords.english_only, set for the keywords a project tracks in exactly its
// English-searching markets while it also has markets searched in another language. Such a keyword
// needs no translation for those other markets.
#include "schema/english_only.hpp"

#include <string>

#include "schema/steps.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/rules/next_action.hpp"

namespace vorlaquin::storage::schema {
namespace {

constexpr std::string_view log_target = "storage::schema::english_only";

constexpr std::string_view add_column_sql =
    "ALTER TABLE keywords ADD COLUMN english_only INTEGER NOT NULL DEFAULT 0\n"
    "CHECK (english_only IN (0, 1))";
constexpr std::string_view project_markets_sql =
    "SELECT p.id, p.store, m.country FROM projects p\n"
    "JOIN project_markets m ON m.project_id = p.id";
constexpr std::string_view keyword_countries_sql =
    "SELECT k.id, k.project_id, t.country FROM keywords k\n"
    "JOIN terms t ON t.keyword_id = k.id\n"
    "JOIN project_markets m ON m.project_id = k.project_id AND m.country = t.country";
constexpr std::string_view mark_sql = "UPDATE keywords SET english_only = 1 WHERE id = ?1";

// A market whose store is unknown, or whose country the catalogue lacks, counts as not English.
bool searches_in_english(std::string_view store_text, std::string_view country) {
    const auto store = parse_store(store_text);
    if (!store) return false;
    const rules::MarketInfo* market = rules::find_market(*store, country);
    if (market == nullptr) return false;
    if (market->englishSearch) return true;
    if (!market->keywordLocale) return false;
    return rules::locale_language(*market->keywordLocale) == "en";
}

// Every row is read before any is used: a failing row fails the step with no partial collection.
StorageResult<std::map<std::int64_t, ProjectMarketSets>> collect_project_markets(Connection& conn) {
    std::map<std::int64_t, ProjectMarketSets> out;
    auto st = VQ_TRY(conn.prepare(project_markets_sql));
    while (VQ_TRY(st.step())) {
        std::int64_t project_id = 0;
        std::string store;
        std::string country;
        VQ_TRY(st.row().read(0, project_id, store, country));
        auto& markets = out[project_id];
        (searches_in_english(store, country) ? markets.english : markets.other)
            .insert(std::move(country));
    }
    return out;
}

StorageResult<std::map<std::int64_t, KeywordTermCountries>> collect_keyword_countries(
    Connection& conn) {
    std::map<std::int64_t, KeywordTermCountries> out;
    auto st = VQ_TRY(conn.prepare(keyword_countries_sql));
    while (VQ_TRY(st.step())) {
        std::int64_t keyword_id = 0;
        std::int64_t project_id = 0;
        std::string country;
        VQ_TRY(st.row().read(0, keyword_id, project_id, country));
        auto& keyword = out[keyword_id];
        keyword.project_id = project_id;
        keyword.countries.insert(std::move(country));
    }
    return out;
}

}  // namespace

Status english_only(Connection& conn) {
    VQ_TRY(conn.execute_batch(add_column_sql));
    const auto projects = VQ_TRY(collect_project_markets(conn));
    const auto keywords = VQ_TRY(collect_keyword_countries(conn));
    const auto marked = select_english_only_keywords(projects, keywords);
    for (const auto keyword_id : marked) VQ_TRY(execute_cached(conn, mark_sql, keyword_id));
    log_event(LogLevel::info, log_target, "marked English-only keywords",
              {{"keywords", std::to_string(marked.size())}});
    return {};
}

}  // namespace vorlaquin::storage::schema

namespace vorlaquin::storage {

std::vector<std::int64_t> select_english_only_keywords(
    const std::map<std::int64_t, ProjectMarketSets>& projects,
    const std::map<std::int64_t, KeywordTermCountries>& keywords) {
    std::vector<std::int64_t> chosen;
    for (const auto& [keyword_id, keyword] : keywords) {
        const auto project = projects.find(keyword.project_id);
        if (project == projects.end()) continue;
        const ProjectMarketSets& markets = project->second;
        if (markets.english.empty() || markets.other.empty()) continue;
        if (keyword.countries == markets.english) chosen.push_back(keyword_id);
    }
    return chosen;
}

}  // namespace vorlaquin::storage
