#include "vorlaquin/storage/keywords.hpp"

#include <string>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::storage {
namespace {

const std::string select_keyword = "SELECT " + std::string(keyword_columns) + " FROM keywords";
const std::string read_sql = select_keyword + " WHERE id = ?1";
const std::string list_sql = select_keyword + " WHERE project_id = ?1 ORDER BY id";
const std::string find_sql =
    select_keyword + " WHERE project_id = ?1 AND label = ?2 COLLATE NOCASE";

constexpr std::string_view insert_sql =
    "INSERT INTO keywords (project_id, label, source, section, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?5)";
constexpr std::string_view rename_sql =
    "UPDATE keywords SET label = ?2, updated_at = ?3 WHERE id = ?1";
constexpr std::string_view hidden_sql =
    "UPDATE keywords SET hidden = ?2, updated_at = ?3 WHERE id = ?1";
constexpr std::string_view english_only_sql =
    "UPDATE keywords SET english_only = ?2, updated_at = ?3 WHERE id = ?1";
constexpr std::string_view delete_sql = "DELETE FROM keywords WHERE id = ?1";

constexpr std::string_view duplicate_label = "keyword '{}' already exists";

StorageResult<std::string> required_label(std::string_view label) {
    auto trimmed = trim_unicode(label);
    if (trimmed.empty()) return unexpected(empty_text_error("keyword"));
    if (char_count(trimmed) > keyword_label_limit) {
        return unexpected(StorageError::invalid_input(
            "keyword is longer than " + std::to_string(keyword_label_limit) + " characters"));
    }
    return std::string(trimmed);
}

StorageResult<KeywordRow> read_back(StorageResult<std::int64_t> changed, Connection& conn,
                                    std::int64_t id) {
    if (!changed) return unexpected(std::move(changed).error());
    if (*changed == 0) return unexpected(StorageError::not_found("keyword", id));
    return read_keyword(conn, id);
}

template <class V>
StorageResult<KeywordRow> apply_keyword_update(Connection& conn, std::int64_t id,
                                               std::string_view sql, const V& value, UtcTime now) {
    return read_back(execute(conn, sql, id, value, now), conn, id);
}

}  // namespace

StorageResult<KeywordRow> keyword_from_row(const Row& row, int first) {
    KeywordRow k;
    VQ_TRY(row.read(first, k.id, k.project_id, k.label, k.source, k.section, k.hidden, k.created_at,
                    k.updated_at, k.english_only));
    return k;
}

StorageResult<KeywordRow> read_keyword(Connection& conn, std::int64_t id) {
    return found_or(query_optional(
                        conn, read_sql, [](const Row& r) { return keyword_from_row(r); }, id),
                    "keyword", id);
}

StorageResult<std::vector<KeywordRow>> list_keywords(Connection& conn, std::int64_t project_id) {
    return query_list(
        conn, list_sql, [](const Row& r) { return keyword_from_row(r); }, project_id);
}

StorageResult<std::optional<KeywordRow>> find_keyword_by_label(Connection& conn,
                                                               std::int64_t project_id,
                                                               std::string_view label) {
    const auto trimmed = trim_unicode(label);
    if (trimmed.empty()) return std::optional<KeywordRow>{};
    return query_optional(
        conn, find_sql, [](const Row& r) { return keyword_from_row(r); }, project_id, trimmed);
}

StorageResult<KeywordRow> insert_keyword(Connection& conn, std::int64_t project_id,
                                         std::string_view label, KeywordSource source,
                                         Section section, UtcTime now) {
    const auto trimmed = VQ_TRY(required_label(label));
    auto added = unique_violation_as_conflict(
        execute(conn, insert_sql, project_id, trimmed, source, section, now),
        fill_message(duplicate_label, trimmed));
    if (!added) {
        if (added.error().is_foreign_key_violation()) {
            return unexpected(StorageError::not_found("project", project_id));
        }
        return unexpected(std::move(added).error());
    }
    return read_keyword(conn, conn.last_insert_rowid());
}

StorageResult<KeywordRow> rename_keyword(Connection& conn, std::int64_t id, std::string_view label,
                                         UtcTime now) {
    const auto trimmed = VQ_TRY(required_label(label));
    auto changed = unique_violation_as_conflict(execute(conn, rename_sql, id, trimmed, now),
                                                fill_message(duplicate_label, trimmed));
    return read_back(std::move(changed), conn, id);
}

StorageResult<KeywordRow> set_keyword_hidden(Connection& conn, std::int64_t id, bool hidden,
                                             UtcTime now) {
    return apply_keyword_update(conn, id, hidden_sql, std::int64_t{hidden ? 1 : 0}, now);
}

StorageResult<KeywordRow> set_keyword_english_only(Connection& conn, std::int64_t id,
                                                   bool english_only, UtcTime now) {
    return apply_keyword_update(conn, id, english_only_sql, std::int64_t{english_only ? 1 : 0},
                                now);
}

Status delete_keyword(Connection& conn, std::int64_t id) {
    const auto deleted = VQ_TRY(execute(conn, delete_sql, id));
    if (deleted == 0) return unexpected(StorageError::not_found("keyword", id));
    return {};
}

}  // namespace vorlaquin::storage
