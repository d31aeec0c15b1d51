// The "don't target" list of a project: phrases the owner never wants proposed, left out of every
// AI step and draft. Phrases are stored normalized (single spaces, trimmed, lower case); two
// phrases that differ only in ASCII letter case are one entry.
//
// Operations run on the connection the caller holds and open no savepoint. Failures: InvalidInput
// "phrase must not be empty", "phrase is longer than 200 characters", "note is longer than 500
// characters" (the phrase is checked first) and "phrase was not stored"; `Database` for statement
// failures, including an unknown project.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage {

inline constexpr std::size_t avoid_phrase_limit = 200;
inline constexpr std::size_t avoid_note_limit = 500;

struct AvoidPhraseRow {
    std::string phrase;
    std::optional<std::string> note;
    UtcTime created_at;

    bool operator==(const AvoidPhraseRow&) const = default;
};

StorageResult<AvoidPhraseRow> avoid_phrase_from_row(const Row& row, int first = 0);

// White-space runs to one space, trimmed, fully lower-cased; empty or over 200 characters (counted
// after lower-casing) is InvalidInput.
StorageResult<std::string> normalize_avoid_phrase(std::string_view phrase);

// Adds the phrase, or updates an existing entry: it keeps its first time, and a new non-blank note
// replaces the old one while a missing or blank note leaves it. Gives the stored entry.
StorageResult<AvoidPhraseRow> upsert_avoid_phrase(Connection& conn, std::int64_t project_id,
                                                  std::string_view phrase,
                                                  const std::optional<std::string>& note,
                                                  UtcTime now);
// True when an entry was removed.
StorageResult<bool> delete_avoid_phrase(Connection& conn, std::int64_t project_id,
                                        std::string_view phrase);
// Oldest first, then by phrase.
StorageResult<std::vector<AvoidPhraseRow>> list_avoid_phrases(Connection& conn,
                                                              std::int64_t project_id);
// The phrases alone, in the same order.
StorageResult<std::vector<std::string>> read_avoid_phrases(Connection& conn,
                                                           std::int64_t project_id);

}  // namespace vorlaquin::storage
