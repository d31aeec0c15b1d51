// Popularity files brought by the user: delimited text (comma, semicolon or tab; UTF-8 or UTF-16;
// at most 50 MiB) with a header row among its first 10 lines naming a keyword column, a
// popularity or search-volume column and optionally a country column. Parsing writes nothing; it
// gives one row per country and phrase plus a warning for every data row it skipped.
//
// Pure functions; every whole-file failure is PopularityError InvalidInput with the texts below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/base/store.hpp"
#include "vorlaquin/popularity/error.hpp"
#include "vorlaquin/popularity/source.hpp"

namespace vorlaquin::popularity {

inline constexpr std::size_t kMaxImportBytes = 52'428'800;

enum class ScoreColumnKind : std::uint8_t { popularity, volume };

// Zero-based positions in the header record.
struct ImportColumns {
    std::optional<std::size_t> country;
    std::string score_label;  // the score header cell, marks dropped, trimmed
    std::size_t keyword = 0;
    std::size_t score = 0;
    ScoreColumnKind score_kind = ScoreColumnKind::popularity;
    friend bool operator==(const ImportColumns&, const ImportColumns&) = default;
};

struct ImportWarning {
    std::string message;
    std::size_t line = 0;
    friend bool operator==(const ImportWarning&, const ImportWarning&) = default;
};

// One accepted data row before de-duplication.
struct ImportRow {
    std::string phrase;   // the keyword cell, trimmed
    std::string country;  // two lower-case ASCII letters
    std::size_t line = 0;
    double value = 0;  // finite, never negative, suffix multiplier applied
};

struct PopularityImport {
    ImportColumns columns;
    std::vector<PopularityRow> rows;  // one per country and phrase key, ordered by line
    std::vector<ImportWarning> warnings;
    bool volume_scale = false;  // scores derived from search volumes
};

// Parses a file for one store; `country` serves every row without a country cell. Failures:
// "file exceeds 50 MB", the texts of decode_text_file, "'{}' is not an ISO alpha-2 country code",
// "could not find a keyword column and a popularity/volume column", "unreadable header: {}".
// Row warnings: "empty keyword", "unrecognised country '{}'", "no numeric value in '{}'",
// "malformed row: {}". Every row bears the clock's time read once at the start.
Result<PopularityImport, PopularityError> parse_popularity_import(const Clock& clock,
                                                                  std::string_view content,
                                                                  Store store,
                                                                  std::string_view country);

// UTF-16 (either mark) or UTF-8 (with or without its mark) bytes as UTF-8 text. Failures:
// "file is not valid UTF-16 text", "file is not valid UTF-8 text", "file is not UTF-8 or UTF-16
// text".
Result<std::string, PopularityError> decode_text_file(std::string_view bytes);

// The columns of a header record, or nothing without a keyword and a score column.
std::optional<ImportColumns> map_import_columns(const std::vector<std::string>& cells);

// One data record: an ImportRow, or the warning text of its first failing check.
Result<ImportRow, std::string> parse_import_row(const std::vector<std::string>& record,
                                                const ImportColumns& columns,
                                                std::string_view country, std::size_t line);

// Two ASCII letters after trimming, lower-cased; anything else gives nothing.
std::optional<std::string> normalise_country_code(std::string_view text);

// "1 200", "1.234" (thousands dots), "2.5", "1.5K", "2m": a finite, non-negative number.
std::optional<double> parse_import_number(std::string_view text);

// De-duplicated by country and phrase key (the later row wins whole), ordered by line, scored by
// volume_to_score when `volume_scale`, else rounded and clamped to 0..100.
std::vector<PopularityRow> build_import_rows(std::vector<ImportRow> rows, Store store,
                                             bool volume_scale, UtcTime fetched_at);

}  // namespace vorlaquin::popularity
