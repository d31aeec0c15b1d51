// The terms repository: the search phrase a keyword stands for in one country (`terms`), at most
// one per keyword and country. Rank checks, popularity fetches, the board and most views read
// them; the keyword commands, workflows and the import write them.
//
// Operations take the connection the caller holds (the writer under the engine's lock for writes).
// Countries go through `validate_country` and phrases are trimmed before any statement runs.
// Failures: InvalidInput for a bad country code or "phrase must not be empty", NotFound
// "term {keyword id}/{country} not found" when an upserted row cannot be read back, a constraint
// `Database` error for an unknown keyword id, and `Database` for everything else (including a
// stored source word this program does not know).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

struct TermRow {
    std::int64_t id = 0;
    std::int64_t keyword_id = 0;
    std::string country;  // two lower-case letters
    std::string phrase;   // trimmed; compared without regard to ASCII case
    TermSource source = TermSource::verbatim;
    UtcTime created_at;
    UtcTime updated_at;

    bool operator==(const TermRow&) const = default;
};

inline constexpr std::string_view term_columns =
    "id, keyword_id, country, phrase, source, created_at, updated_at";

StorageResult<TermRow> term_from_row(const Row& row, int first = 0);

// Every term of every keyword of the project (hidden keywords and countries that are no longer
// markets included), by keyword id, then country.
StorageResult<std::vector<TermRow>> list_project_terms(Connection& conn, std::int64_t project_id);
// The distinct (country, phrase) pairs of the project's visible keywords in its markets, by
// country, then phrase; phrases differing only in ASCII case count once.
StorageResult<std::vector<std::pair<std::string, std::string>>> read_tracked_phrases(
    Connection& conn, std::int64_t project_id);
StorageResult<std::optional<TermRow>> read_term(Connection& conn, std::int64_t keyword_id,
                                                std::string_view country);
// Inserts the term, or replaces the phrase, source and updated_at of the keyword's term in that
// country (id and created_at stay); gives the stored row.
StorageResult<TermRow> upsert_term(Connection& conn, std::int64_t keyword_id,
                                   std::string_view country, std::string_view phrase,
                                   TermSource source, UtcTime now);
// Whether a row was removed.
StorageResult<bool> delete_term(Connection& conn, std::int64_t keyword_id,
                                std::string_view country);

}  // namespace vorlaquin::storage
