#include "vorlaquin/storage/board_read.hpp"

#include "repos/board_statements.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::storage {
namespace {

// The project's own board version and the one every board shares (popularity), kept by the
// triggers of `board_versions`; the app id and store are named as well, for clarity.
constexpr std::string_view fingerprint_sql =
    "SELECT p.store || '|' || COALESCE(p.store_app_id, '') || '|' || COALESCE((SELECT version "
    "FROM board_versions WHERE project_id = p.id), 0) || '|' || COALESCE((SELECT version FROM "
    "board_versions WHERE project_id = 0), 0) FROM projects p WHERE p.id = ?1";

}  // namespace

BoardPhraseKey board_phrase_key(std::string_view country, std::string_view phrase) {
    return {std::string(country), rules::unicode_lower(phrase)};
}

StorageResult<BoardPopularity> read_board_popularity(Connection& conn, std::int64_t project_id) {
    BoardPopularity out;
    for (auto& reading : VQ_TRY(list_project_popularity(conn, project_id, true))) {
        out.current[board_phrase_key(reading.country, reading.phrase)].push_back(
            std::move(reading));
    }
    for (auto& [country, phrase] : VQ_TRY(query_list(
             conn, board::unreported_sql,
             [](const Row& row) { return country_phrase_from_row(row); }, project_id))) {
        out.unreported.insert(board_phrase_key(country, phrase));
    }
    for (auto& reading : VQ_TRY(list_project_popularity(conn, project_id, false))) {
        auto key = board_phrase_key(reading.country, reading.phrase);
        auto [at, inserted] = out.last_reported.try_emplace(std::move(key), reading);
        if (!inserted && reading.fetched_at > at->second.fetched_at) at->second = reading;
    }
    return out;
}

std::vector<BoardKeywordRecord> assemble_board(BoardMetrics metrics,
                                               std::vector<KeywordRow> keywords,
                                               const BoardPopularity& popularity) {
    std::map<std::int64_t, std::vector<BoardTermRecord>> terms_of;
    for (auto& row : metrics.metrics) {
        BoardTermRecord term{.country = std::move(row.country),
                             .phrase = std::move(row.phrase),
                             .source = row.source,
                             .latest = row.latest,
                             .previous = row.previous};
        if (auto h = metrics.history.find({row.keyword_id, term.country});
            h != metrics.history.end()) {
            term.history = std::move(h->second);
        }
        const auto key = board_phrase_key(term.country, term.phrase);
        if (auto c = popularity.current.find(key); c != popularity.current.end()) {
            term.popularity = c->second;
        }
        if (auto l = popularity.last_reported.find(key); l != popularity.last_reported.end()) {
            term.last_reported = l->second;
        }
        term.unreported = popularity.unreported.contains(key);
        terms_of[row.keyword_id].push_back(std::move(term));
    }
    std::vector<BoardKeywordRecord> out;
    out.reserve(keywords.size());
    for (auto& keyword : keywords) {
        BoardKeywordRecord record{.keyword = std::move(keyword), .terms = {}};
        if (auto t = terms_of.find(record.keyword.id); t != terms_of.end()) {
            record.terms = std::move(t->second);
        }
        out.push_back(std::move(record));
    }
    return out;
}

StorageResult<std::vector<BoardKeywordRecord>> read_board(Connection& conn, std::int64_t project_id,
                                                          const BoardWindow& window) {
    auto metrics = VQ_TRY(board_metrics_shard(conn, project_id, window, 1, 0));
    auto keywords = VQ_TRY(list_keywords(conn, project_id));
    auto popularity = VQ_TRY(read_board_popularity(conn, project_id));
    return assemble_board(std::move(metrics), std::move(keywords), popularity);
}

StorageResult<std::string> read_board_fingerprint(Connection& conn, std::int64_t project_id) {
    return query_one(conn, fingerprint_sql, first_column<std::string>, project_id);
}

}  // namespace vorlaquin::storage
