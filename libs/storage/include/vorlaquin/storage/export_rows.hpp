// The flat rows of the board and rank-history exports, their text cells for CSV and XLSX, and the
// escaping of one CSV cell. The export driver picks the file, writes the header and joins the
// cells; JSON files carry the row records as `to_json` writes them (fields in row order).
//
// Everything here is pure except `history_export_row`, the row reader of the driver's history
// query, which fails like any row read (`Database` for an unreadable column or day).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/storage/board_read.hpp"
#include "vorlaquin/storage/keywords.hpp"

namespace vorlaquin::storage {

// One keyword in one market. JSON names: keyword, section, hidden, source, country, phrase, rank,
// previousRank, volume, difficulty, popularity, popularitySource, checkedDay.
struct BoardExportRow {
    std::string keyword;
    Section section = Section::idea;
    bool hidden = false;
    KeywordSource source = KeywordSource::manual;
    std::string country;
    std::string phrase;
    std::optional<std::uint32_t> rank;           // of the latest check
    std::optional<std::uint32_t> previous_rank;  // of the comparison check
    std::optional<std::uint8_t> volume;
    std::optional<std::uint8_t> difficulty;
    std::optional<std::uint8_t> popularity;  // the newest current reading's score
    std::optional<PopularitySource> popularity_source;
    std::optional<Day> checked_day;  // day of the latest check

    bool operator==(const BoardExportRow&) const = default;
};

// One stored rank check. JSON names: keyword, country, phrase, day, rank, volume, difficulty; the
// check time is read but not exported.
struct HistoryExportRow {
    std::string keyword;
    std::string country;
    std::string phrase;
    Day day;
    std::optional<std::uint32_t> rank;
    std::optional<std::uint8_t> volume;
    std::optional<std::uint8_t> difficulty;
    UtcTime checked_at;

    bool operator==(const HistoryExportRow&) const = default;
};

// Of the term's current readings the newest wins; of readings fetched at the same time, the last
// in the list (the list is in source order). Superseded readings are not used.
BoardExportRow board_export_row(const KeywordRow& keyword, const BoardTermRecord& term);
// The 13 cells in field order.
std::vector<std::string> board_export_cells(const BoardExportRow& row);

// Columns: 0 label, 1 country, 2 phrase, then day ('YYYY-MM-DD'), rank, volume, difficulty and
// check time (Unix milliseconds).
StorageResult<HistoryExportRow> history_export_row(const Row& row);
// The 7 cells keyword, country, phrase, day, rank, volume, difficulty.
std::vector<std::string> history_export_cells(const HistoryExportRow& row);

// The text to write between separators: a text a spreadsheet would run as a formula gets a leading
// apostrophe (a "-" start only when the text is not a number), and a text holding a comma, double
// quote, line feed or carriage return is quoted with its inner quotes doubled.
std::string csv_cell(std::string_view text);

void to_json(nlohmann::ordered_json& out, const BoardExportRow& row);
void to_json(nlohmann::ordered_json& out, const HistoryExportRow& row);

}  // namespace vorlaquin::storage
