// The keywords repository: the search phrases a project tracks, as the owner sees them
// (`keywords`). Per-market phrases, rank alerts and listing coverage hang on a keyword's id and go
// with it when it is deleted; the rank history is keyed by phrase and stays.
//
// Writes run on the writer connection the caller holds (under the engine's lock); reads may also
// run on a read-only connection. Failures: InvalidInput "keyword must not be empty" for a blank
// label and "keyword is longer than 200 characters" for a long one (both before the table is
// touched), Conflict "keyword '{label}' already exists" only when the project already has the label
// (ignoring ASCII case), NotFound "project {id} not found" when inserting into a project that does
// not exist, NotFound "keyword {id} not found", and `Database` for everything else (including a
// stored source or section word this program does not know). A label that is not UTF-8 is refused
// by the statement layer (InvalidInput "text is not valid UTF-8").
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

enum class KeywordSource { console, ai, manual, import };
// `listing`: phrases the listing targets now; `idea`: candidates.
enum class Section { listing, idea };

template <>
struct EnumText<KeywordSource> {
    static constexpr std::array<std::string_view, 4> words{"console", "ai", "manual", "import"};
    static constexpr std::string_view unknown = "unknown KeywordSource value '{}'";
};
template <>
struct EnumText<Section> {
    static constexpr std::array<std::string_view, 2> words{"listing", "idea"};
    static constexpr std::string_view unknown = "unknown Section value '{}'";
};

struct KeywordRow {
    std::int64_t id = 0;
    std::int64_t project_id = 0;
    std::string label;  // trimmed
    KeywordSource source = KeywordSource::manual;
    Section section = Section::idea;
    bool hidden = false;  // still tracked, but off the active board
    UtcTime created_at;
    UtcTime updated_at;  // last rename, hide or English-only change
    bool english_only = false;

    bool operator==(const KeywordRow&) const = default;
};

// The most characters a label may have after trimming (the table's CHECK).
inline constexpr std::size_t keyword_label_limit = 200;

inline constexpr std::string_view keyword_columns =
    "id, project_id, label, source, section, hidden, created_at, updated_at, english_only";

StorageResult<KeywordRow> keyword_from_row(const Row& row, int first = 0);

StorageResult<KeywordRow> read_keyword(Connection& conn, std::int64_t id);
// Every keyword of the project, hidden ones included, in id order.
StorageResult<std::vector<KeywordRow>> list_keywords(Connection& conn, std::int64_t project_id);
// The keyword whose label equals the trimmed `label` ignoring ASCII case; a blank label finds none.
StorageResult<std::optional<KeywordRow>> find_keyword_by_label(Connection& conn,
                                                               std::int64_t project_id,
                                                               std::string_view label);

// Gives the stored row (not hidden, not English-only).
StorageResult<KeywordRow> insert_keyword(Connection& conn, std::int64_t project_id,
                                         std::string_view label, KeywordSource source,
                                         Section section, UtcTime now);
// Each update moves updated_at, even when the value is unchanged, and gives the updated row.
StorageResult<KeywordRow> rename_keyword(Connection& conn, std::int64_t id, std::string_view label,
                                         UtcTime now);
StorageResult<KeywordRow> set_keyword_hidden(Connection& conn, std::int64_t id, bool hidden,
                                             UtcTime now);
StorageResult<KeywordRow> set_keyword_english_only(Connection& conn, std::int64_t id,
                                                   bool english_only, UtcTime now);
Status delete_keyword(Connection& conn, std::int64_t id);

}  // namespace vorlaquin::storage
