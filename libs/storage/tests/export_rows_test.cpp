#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "storage_fixture.hpp"
#include "vorlaquin/storage/export_rows.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

Day march(int n) {
    return Day{std::chrono::year{2024} / std::chrono::March / n};
}

KeywordRow keyword(bool hidden) {
    return {.id = 1,
            .project_id = 1,
            .label = "photo, \"pro\"",
            .source = KeywordSource::ai,
            .section = Section::listing,
            .hidden = hidden};
}

PopularityReading reading(PopularitySource source, std::uint8_t score, std::int64_t ms) {
    return {.country = "us",
            .phrase = "photo",
            .source = source,
            .score = score,
            .fetched_at = at_ms(ms)};
}

TEST(BoardExport, CheckedTermGivesEveryCell) {
    BoardTermRecord term{.country = "us",
                         .phrase = "photo",
                         .latest = SerpPoint{march(10), 4u, 55, 7, at_ms(10)},
                         .previous = SerpPoint{march(3), 9u, 50, 8, at_ms(3)}};
    term.popularity = {reading(PopularitySource::apple_ads, 61, 5),
                       reading(PopularitySource::imported, 30, 5),
                       reading(PopularitySource::google_ads_planner, 20, 4)};
    term.last_reported = reading(PopularitySource::apple_ads, 99, 9);
    const auto row = board_export_row(keyword(true), term);
    // apple_ads and imported share the newest fetch time: the later one in the list wins, and a
    // superseded reading never counts.
    EXPECT_EQ(board_export_cells(row),
              (std::vector<std::string>{"photo, \"pro\"", "listing", "true", "ai", "us", "photo",
                                        "4", "9", "55", "7", "30", "imported", "2024-03-10"}));

    nlohmann::ordered_json json = row;
    EXPECT_EQ(json.dump(),
              R"({"keyword":"photo, \"pro\"","section":"listing","hidden":true,"source":"ai",)"
              R"("country":"us","phrase":"photo","rank":4,"previousRank":9,"volume":55,)"
              R"("difficulty":7,"popularity":30,"popularitySource":"imported",)"
              R"("checkedDay":"2024-03-10"})");
}

TEST(BoardExport, UncheckedTermLeavesMetricCellsEmpty) {
    const BoardTermRecord term{.country = "de", .phrase = "foto"};
    const auto cells = board_export_cells(board_export_row(keyword(false), term));
    EXPECT_EQ(cells, (std::vector<std::string>{"photo, \"pro\"", "listing", "false", "ai", "de",
                                               "foto", "", "", "", "", "", "", ""}));
}

TEST(HistoryExport, RowReaderAndCells) {
    testing::MemoryDb db;
    auto rows = VQ_ASSERT_OK(
        query_list(db.conn(),
                   "SELECT 'photo', 'us', 'Photo', '2024-03-05', 12, NULL, 40, 1700 UNION ALL "
                   "SELECT 'photo', 'us', 'Photo', '2024-03-06', NULL, 3, NULL, 1800",
                   history_export_row));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (HistoryExportRow{"photo", "us", "Photo", march(5), 12u, std::nullopt, 40,
                                         at_ms(1700)}));
    EXPECT_EQ(history_export_cells(rows[0]),
              (std::vector<std::string>{"photo", "us", "Photo", "2024-03-05", "12", "", "40"}));
    EXPECT_EQ(history_export_cells(rows[1]),
              (std::vector<std::string>{"photo", "us", "Photo", "2024-03-06", "", "3", ""}));
    nlohmann::ordered_json json = rows[1];
    EXPECT_EQ(json.dump(),
              R"({"keyword":"photo","country":"us","phrase":"Photo","day":"2024-03-06",)"
              R"("rank":null,"volume":3,"difficulty":null})");

    EXPECT_FALSE(
        query_list(db.conn(), "SELECT 'a', 'us', 'a', '5 March', 1, 1, 1, 1", history_export_row));
}

TEST(CsvCell, GuardsFormulasAndQuotes) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"photo editor", "photo editor"},
        {"=SUM(A1)", "'=SUM(A1)"},
        {"+1", "'+1"},
        {"@cmd", "'@cmd"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        {"-12.5", "-12.5"},
        {"-3e2", "-3e2"},
        {"-.5", "-.5"},
        {"-7.", "-7."},
        {"-1E+05", "-1E+05"},
        {"-inf", "-inf"},
        {"-Infinity", "-Infinity"},
        {"-NaN", "-NaN"},
        {"-abc", "'-abc"},
        {"-", "'-"},
        {"-1e", "'-1e"},
        {"-1-1", "'-1-1"},
        {"-.", "'-."},
        {"a,b", "\"a,b\""},
        {"say \"hi\", now", "\"say \"\"hi\"\", now\""},
        {"two\nlines", "\"two\nlines\""},
        {"=A1,B1", "\"'=A1,B1\""},
        {"12", "12"},
    };
    for (const auto& c : cases) EXPECT_EQ(csv_cell(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vorlaquin::storage
