#include "vorlaquin/storage/terms.hpp"

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/storage/popularity.hpp"

namespace vorlaquin::storage {
namespace {

// The column list with every column taken from the terms table `t`.
std::string aliased_term_columns() {
    std::string out;
    std::string_view rest = term_columns;
    while (!rest.empty()) {
        const auto comma = rest.find(", ");
        out += (out.empty() ? "t." : ", t.") + std::string(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
    }
    return out;
}

const std::string read_sql =
    "SELECT " + std::string(term_columns) + " FROM terms WHERE keyword_id = ?1 AND country = ?2";
const std::string project_terms_sql =
    "SELECT " + aliased_term_columns() +
    " FROM terms t JOIN keywords k ON k.id = t.keyword_id WHERE k.project_id = ?1 "
    "ORDER BY t.keyword_id, t.country";

constexpr std::string_view tracked_phrases_sql =
    "SELECT DISTINCT t.country, t.phrase FROM terms t JOIN keywords k ON k.id = t.keyword_id "
    "JOIN project_markets m ON m.project_id = k.project_id AND m.country = t.country "
    "WHERE k.project_id = ?1 AND k.hidden = 0 ORDER BY t.country, t.phrase";
constexpr std::string_view upsert_sql =
    "INSERT INTO terms (keyword_id, country, phrase, source, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?5) ON CONFLICT (keyword_id, country) DO UPDATE SET "
    "phrase = excluded.phrase, source = excluded.source, updated_at = excluded.updated_at";
constexpr std::string_view delete_sql = "DELETE FROM terms WHERE keyword_id = ?1 AND country = ?2";

StorageResult<TermRow> term_reader(const Row& row) {
    return term_from_row(row);
}

}  // namespace

StorageResult<TermRow> term_from_row(const Row& row, int first) {
    TermRow t;
    VQ_TRY(row.read(first, t.id, t.keyword_id, t.country, t.phrase, t.source, t.created_at,
                    t.updated_at));
    return t;
}

StorageResult<std::vector<TermRow>> list_project_terms(Connection& conn, std::int64_t project_id) {
    return query_list(conn, project_terms_sql, term_reader, project_id);
}

StorageResult<std::vector<std::pair<std::string, std::string>>> read_tracked_phrases(
    Connection& conn, std::int64_t project_id) {
    return query_list(
        conn, tracked_phrases_sql, [](const Row& row) { return country_phrase_from_row(row); },
        project_id);
}

StorageResult<std::optional<TermRow>> read_term(Connection& conn, std::int64_t keyword_id,
                                                std::string_view country) {
    const auto code = VQ_TRY(validate_country(country));
    return query_optional(conn, read_sql, term_reader, keyword_id, code);
}

StorageResult<TermRow> upsert_term(Connection& conn, std::int64_t keyword_id,
                                   std::string_view country, std::string_view phrase,
                                   TermSource source, UtcTime now) {
    const auto code = VQ_TRY(validate_country(country));
    const auto trimmed = trim_unicode(phrase);
    if (trimmed.empty()) return unexpected(empty_text_error("phrase"));
    VQ_TRY(execute(conn, upsert_sql, keyword_id, code, trimmed, source, now));
    return found_or(read_term(conn, keyword_id, code), "term",
                    std::to_string(keyword_id) + "/" + code);
}

StorageResult<bool> delete_term(Connection& conn, std::int64_t keyword_id,
                                std::string_view country) {
    const auto code = VQ_TRY(validate_country(country));
    return VQ_TRY(execute(conn, delete_sql, keyword_id, code)) > 0;
}

}  // namespace vorlaquin::storage
