// Step 11: keywords.english_only, set for the keywords a project tracks in exactly its
// English-searching markets while it also has markets searched in another language. Such a keyword
// needs no translation for those other markets.
#include <map>
#include <set>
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

using CountrySet = std::set<std::string>;

struct ProjectMarkets {
    CountrySet english;
    CountrySet other;
};

struct KeywordCountries {
    std::int64_t project_id = 0;
    CountrySet countries;
};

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
StorageResult<std::map<std::int64_t, ProjectMarkets>> collect_project_markets(Connection& conn) {
    std::map<std::int64_t, ProjectMarkets> out;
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

StorageResult<std::map<std::int64_t, KeywordCountries>> collect_keyword_countries(
    Connection& conn) {
    std::map<std::int64_t, KeywordCountries> out;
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

bool is_english_only(const KeywordCountries& keyword,
                     const std::map<std::int64_t, ProjectMarkets>& projects) {
    const auto project = projects.find(keyword.project_id);
    if (project == projects.end()) return false;
    const ProjectMarkets& markets = project->second;
    return !markets.english.empty() && !markets.other.empty() &&
           keyword.countries == markets.english;
}

}  // namespace

Status english_only(Connection& conn) {
    VQ_TRY(conn.execute_batch(add_column_sql));
    const auto projects = VQ_TRY(collect_project_markets(conn));
    const auto keywords = VQ_TRY(collect_keyword_countries(conn));
    std::size_t marked = 0;
    for (const auto& [keyword_id, keyword] : keywords) {
        if (!is_english_only(keyword, projects)) continue;
        VQ_TRY(execute_cached(conn, mark_sql, keyword_id));
        ++marked;
    }
    log_event(LogLevel::info, log_target, "marked English-only keywords",
              {{"keywords", std::to_string(marked)}});
    return {};
}

}  // namespace vorlaquin::storage::schema
