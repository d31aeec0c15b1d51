#include "vorlaquin/storage/keyword_avoid.hpp"

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/rules/action_key.hpp"

namespace vorlaquin::storage {
namespace {

constexpr std::string_view list_sql =
    "SELECT phrase, note, created_at FROM keyword_avoid WHERE project_id = ?1 "
    "ORDER BY created_at, phrase";
constexpr std::string_view upsert_sql =
    "INSERT INTO keyword_avoid (project_id, phrase, note, created_at) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (project_id, phrase) DO UPDATE SET note = COALESCE(excluded.note, note)";
constexpr std::string_view delete_sql =
    "DELETE FROM keyword_avoid WHERE project_id = ?1 AND phrase = ?2";

StorageError too_long(std::string_view what, std::size_t limit) {
    return StorageError::invalid_input(std::string(what) + " is longer than " +
                                       std::to_string(limit) + " characters");
}

StorageResult<std::optional<std::string>> clean_note(const std::optional<std::string>& note) {
    if (!note) return std::optional<std::string>{};
    const auto trimmed = trim_unicode(*note);
    if (trimmed.empty()) return std::optional<std::string>{};
    if (char_count(trimmed) > avoid_note_limit)
        return unexpected(too_long("note", avoid_note_limit));
    return std::optional<std::string>{std::string(trimmed)};
}

}  // namespace

StorageResult<AvoidPhraseRow> avoid_phrase_from_row(const Row& row, int first) {
    AvoidPhraseRow r;
    VQ_TRY(row.read(first, r.phrase, r.note, r.created_at));
    return r;
}

StorageResult<std::string> normalize_avoid_phrase(std::string_view phrase) {
    // The action key's normal form is exactly this one: spaces collapsed, trimmed, lower-cased.
    auto normalized = rules::normalize_key(phrase);
    if (normalized.empty()) return unexpected(empty_text_error("phrase"));
    if (char_count(normalized) > avoid_phrase_limit) {
        return unexpected(too_long("phrase", avoid_phrase_limit));
    }
    return normalized;
}

StorageResult<AvoidPhraseRow> upsert_avoid_phrase(Connection& conn, std::int64_t project_id,
                                                  std::string_view phrase,
                                                  const std::optional<std::string>& note,
                                                  UtcTime now) {
    const auto normalized = VQ_TRY(normalize_avoid_phrase(phrase));
    const auto cleaned_note = VQ_TRY(clean_note(note));
    VQ_TRY(execute(conn, upsert_sql, project_id, normalized, cleaned_note, now));
    for (auto& entry : VQ_TRY(list_avoid_phrases(conn, project_id))) {
        if (iequals_ascii(entry.phrase, normalized)) return std::move(entry);
    }
    return unexpected(StorageError::invalid_input("phrase was not stored"));
}

StorageResult<bool> delete_avoid_phrase(Connection& conn, std::int64_t project_id,
                                        std::string_view phrase) {
    const auto normalized = VQ_TRY(normalize_avoid_phrase(phrase));
    return VQ_TRY(execute(conn, delete_sql, project_id, normalized)) > 0;
}

StorageResult<std::vector<AvoidPhraseRow>> list_avoid_phrases(Connection& conn,
                                                              std::int64_t project_id) {
    return query_list(
        conn, list_sql, [](const Row& r) { return avoid_phrase_from_row(r); }, project_id);
}

StorageResult<std::vector<std::string>> read_avoid_phrases(Connection& conn,
                                                           std::int64_t project_id) {
    std::vector<std::string> out;
    for (auto& entry : VQ_TRY(list_avoid_phrases(conn, project_id))) {
        out.push_back(std::move(entry.phrase));
    }
    return out;
}

}  // namespace vorlaquin::storage
