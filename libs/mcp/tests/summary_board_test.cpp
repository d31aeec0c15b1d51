#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "summary_fixtures.hpp"
#include "vorlaquin/mcp/json_shape.hpp"
#include "vorlaquin/mcp/summaries.hpp"
#include "vorlaquin/rules/markets.hpp"

namespace vorlaquin::mcp {
namespace {

using BoardJson = nlohmann::json;

// A board of `codes` markets with main market "us" and one section of `rows` rows.
BoardJson board_fixture(const std::vector<std::string>& codes, int rows) {
    engine::Board board;
    board.project.id = "1";
    board.project.name = "Notes";
    board.project.markets = codes;
    board.project.main_market = "us";
    board.project.keyword_count = 2;
    for (const std::string& code : codes)
        board.markets.push_back(rules::find_market(Store::apple, code));
    engine::BoardSection section;
    for (int i = 0; i < rows; ++i) {
        engine::BoardRow row;
        row.keyword_id = std::to_string(i + 1);
        row.label = "notes " + std::to_string(i);
        for (const std::string& code : codes) {
            engine::Cell& cell = row.cells[code];
            cell.phrase = row.label;
            cell.checked = true;
            cell.rank = static_cast<std::uint32_t>(10 + i);
            cell.opportunity = static_cast<std::uint8_t>(10 * (i + 1));
            cell.estimate.volume = 40;
        }
        row.summary.best_rank = static_cast<std::uint32_t>(30 - i);
        section.rows.push_back(row);
    }
    board.sections.push_back(section);
    board.sections.push_back({engine::SectionId::hidden, {}});
    return fixtures::written([&](engine::FieldSink& s) { write_board(s, board); });
}

std::vector<std::string> board_countries(const BoardJson& summary) {
    std::vector<std::string> out;
    for (const BoardJson& market : summary.at("shownMarkets")) out.push_back(market.at("country"));
    return out;
}

TEST(BoardSummaryTest, ManyMarketsShowTheMainOneAndNameTheOthers) {
    const BoardJson five = summarize_board(board_fixture({"gb", "us", "de", "fr", "it"}, 2), {});
    EXPECT_EQ(board_countries(five), (std::vector<std::string>{"us"}));
    EXPECT_EQ(five.at("otherMarkets"), BoardJson::array({"gb", "de", "fr", "it"}));
    EXPECT_EQ(five.at("otherMarketsNote"), "Pass markets:[...] to see these.");
    for (const BoardJson& row : five.at("sections").at("listing")) {
        EXPECT_EQ(row.at("cells").size(), 1U);
        EXPECT_TRUE(row.at("cells").contains("us"));
        EXPECT_FALSE(row.at("cells").at("us").contains("phrase"));  // it repeats the label
    }
    EXPECT_EQ(five.at("project").at("keywords"), 2);
    EXPECT_EQ(five.at("legend"), std::string(board_legend()));
    EXPECT_EQ(board_legend().size(), 1012U);

    const BoardJson four = summarize_board(board_fixture({"gb", "us", "de", "fr"}, 1), {});
    EXPECT_EQ(board_countries(four), (std::vector<std::string>{"gb", "us", "de", "fr"}));
    EXPECT_FALSE(four.contains("otherMarkets"));
    EXPECT_FALSE(four.contains("otherMarketsNote"));
    EXPECT_EQ(four.at("rowCounts"), BoardJson::parse(R"({"hidden": 0, "listing": 1})"));
    EXPECT_FALSE(four.at("sections").contains("hidden"));
}

TEST(BoardSummaryTest, MarketsOptionComparesCodesByteForByte) {
    const BoardJson board = board_fixture({"us", "de"}, 1);
    BoardSummaryOptions upper;
    upper.markets = std::vector<std::string>{"US"};
    const BoardJson summary = summarize_board(board, upper);
    EXPECT_TRUE(summary.at("sections").at("listing")[0].at("cells").empty());
    EXPECT_TRUE(summary.at("shownMarkets").empty());
    EXPECT_EQ(summary.at("otherMarkets"), BoardJson::array({"us", "de"}));

    BoardSummaryOptions twice;
    twice.markets = std::vector<std::string>{"de", "de"};
    const BoardJson de = summarize_board(board, twice);
    EXPECT_EQ(board_countries(de), (std::vector<std::string>{"de"}));
    EXPECT_EQ(de.at("sections").at("listing")[0].at("cells").size(), 1U);
}

TEST(BoardSummaryTest, SortCapAndTruncation) {
    const BoardJson board = board_fixture({"us"}, 3);
    struct Case {
        const char* sort;
        std::uint64_t limit;
        std::vector<std::string> ids;
    };
    const std::vector<Case> cases{
        {"board", 150, {"1", "2", "3"}},
        {"rank", 150, {"3", "2", "1"}},         // best ranks 28, 29, 30
        {"opportunity", 150, {"3", "2", "1"}},  // opp 30, 20, 10
        {"opportunity", 1, {"3"}},
        {"estVolume", 2, {"1", "2"}},  // ties keep board order
    };
    for (const Case& c : cases) {
        BoardSummaryOptions options;
        options.sort = c.sort;
        options.limit = c.limit;
        const BoardJson summary = summarize_board(board, options);
        std::vector<std::string> ids;
        for (const BoardJson& row : summary.at("sections").at("listing"))
            ids.push_back(row.at("keywordId"));
        EXPECT_EQ(ids, c.ids) << c.sort << " " << c.limit;
        if (c.limit < 3) {
            EXPECT_EQ(summary.at("truncatedFrom"), (BoardJson{{"listing", 3}}));
        } else {
            EXPECT_FALSE(summary.contains("truncatedFrom"));
        }
    }
    BoardSummaryOptions exact;
    exact.limit = 3;
    EXPECT_FALSE(summarize_board(board, exact).contains("truncatedFrom"));
}

TEST(BoardSummaryTest, SectionFilterAndRowSummaryRounding) {
    const BoardJson board = BoardJson::parse(R"({"sections": [
        {"id": "watch", "rows": [{"label": "a", "summary": {"avgVolume": 7.25, "avgDifficulty": "n/a", "bestRank": 4}}]},
        {"id": "hidden", "rows": [{"label": "b"}]},
        {"rows": [{"label": "c", "cells": {"us": {"opp": 1}}}]}]})");
    const BoardJson active = summarize_board(board, {});
    EXPECT_TRUE(active.at("sections").contains("watch"));
    EXPECT_TRUE(active.at("sections").contains("listing"));
    EXPECT_FALSE(active.at("sections").contains("hidden"));
    EXPECT_EQ(active.at("rowCounts"),
              BoardJson::parse(R"({"hidden": 1, "listing": 1, "watch": 1})"));
    const BoardJson& summary = active.at("sections").at("watch")[0].at("summary");
    EXPECT_EQ(summary.at("estVol"), 7.3);
    EXPECT_TRUE(summary.at("estDiff").is_null());
    EXPECT_FALSE(summary.contains("pop"));
    EXPECT_EQ(summary.at("best"), 4);
    EXPECT_EQ(strip_nulls(active.at("sections").at("watch")[0]).dump(),
              R"({"cells":{},"label":"a","summary":{"best":4,"estVol":7.3}})");
    BoardSummaryOptions listing;
    listing.section = "listing";
    EXPECT_EQ(summarize_board(board, listing).at("sections").size(), 1U);
}

TEST(BoardSummaryTest, CompetitorsAreDistinctAndAtMostTen) {
    BoardJson competitors = BoardJson::array();
    for (int i = 1; i <= 12; ++i) {
        const int id = i == 3 ? 2 : i;  // entries 2 and 3 share an app
        competitors.push_back({{"app", {{"id", std::to_string(id)}, {"name", "App"}}},
                               {"aheadCount", i},
                               {"avgRank", 2.25}});
    }
    const BoardJson summary = summarize_board({{"competitors", competitors}}, {});
    ASSERT_EQ(summary.at("competitors").size(), 10U);
    std::vector<int> ahead;
    for (const BoardJson& c : summary.at("competitors")) ahead.push_back(c.at("aheadOfUs"));
    EXPECT_EQ(ahead, (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(summary.at("competitors")[0].at("avgRank"), 2.3);
    const BoardJson no_ids = summarize_board(
        BoardJson::parse(
            R"({"competitors": [{"aheadCount": 1}, {"app": {"name": "x"}}, {"avgRank": "x"}]})"),
        {});
    ASSERT_EQ(no_ids.at("competitors").size(), 1U);
    EXPECT_EQ(no_ids.at("competitors")[0],
              BoardJson::parse(R"({"aheadOfUs": 1, "app": {}, "avgRank": null})"));
}

TEST(BoardSummaryTest, NotABoardStillGivesACompleteResult) {
    EXPECT_EQ(summarize_board(nullptr, {}), (BoardJson{{"checkedAt", nullptr},
                                                       {"competitors", BoardJson::array()},
                                                       {"legend", board_legend()},
                                                       {"project", BoardJson::object()},
                                                       {"rowCounts", BoardJson::object()},
                                                       {"sections", BoardJson::object()},
                                                       {"shownMarkets", BoardJson::array()}}));
}

struct CellCase {
    const char* cell;
    const char* condensed;
};

TEST(BoardCellTest, CondensesOnlyWhatCarriesNews) {
    const std::vector<CellCase> cases{
        {"null", "{}"},
        {"[1]", "{}"},
        {R"({"phrase": "NOTES", "rank": 3, "prevRank": null, "checked": true})", R"({"rank":3})"},
        {R"({"phrase": "notess"})", R"({"phrase":"notess"})"},
        {R"({"phrase": "nötes"})", R"({"phrase":"nötes"})"},
        {R"({"estimate": {"volume": 55, "difficulty": null}})", R"({"estVol":55})"},
        {R"({"popularity": {"source": "apple_ads"}})", "{}"},
        {R"({"popularity": {"score": 0}})", R"({"pop":0,"popSource":null})"},
        {R"({"popState": "unknown", "popFloor": 45, "demand": 3})", "{}"},
        {R"({"popState": "listed", "popFloor": 45})", R"({"popState":"listed"})"},
        {R"({"popState": "at_floor", "popFloor": 45, "demand": 30})",
         R"({"popFloor":45,"popState":"at_floor"})"},
        {R"({"popState": "below_floor", "popFloor": 45, "demand": 30, "estimate": {"volume": 62}})",
         R"({"demand":30,"estVol":62,"popFloor":45,"popState":"below_floor"})"},
        {R"({"popState": "below_floor", "popFloor": 45, "demand": 62, "estimate": {"volume": 62}})",
         R"({"estVol":62,"popFloor":45,"popState":"below_floor"})"},
        {R"({"popState": "below_floor", "demand": 40.0, "estimate": {"volume": 40}, "popLastReported": 3})",
         R"({"demand":40.0,"estVol":40,"popState":"below_floor"})"},
        {R"({"popState": "below_floor", "popLastReported": {"score": 5}})",
         R"({"popLastReported":{"score":5},"popState":"below_floor"})"},
        {R"({"brandSearch": {"leaderName": "Notion"}})",
         R"({"brandSearch":{"estDiffWithoutLeader":null,"leader":"Notion","leaderRatings":null}})"},
        {R"({"checked": false, "overridden": true, "listingCover": "words_split"})",
         R"({"checked":false,"listingCover":"words_split","overridden":true})"},
        {R"({"checked": "no", "overridden": 1})", "{}"},
    };
    for (const CellCase& c : cases) {
        EXPECT_EQ(condense_cell(BoardJson::parse(c.cell), "notes").dump(), c.condensed) << c.cell;
    }
}

TEST(BoardCellTest, WrittenCellKeepsItsEstimates) {
    engine::Cell cell;
    cell.phrase = "notizen";
    cell.rank = 4;
    cell.checked = true;
    cell.estimate = {55, 30};
    engine::CellPopularity popularity;
    popularity.score = 61;
    popularity.raw = 61.0;
    cell.popularity = popularity;
    const BoardJson written = fixtures::written([&](engine::FieldSink& s) { write_cell(s, cell); });
    const BoardJson condensed = strip_nulls(condense_cell(written, "notes"));
    EXPECT_EQ(condensed.at("phrase"), "notizen");
    EXPECT_EQ(condensed.at("rank"), 4);
    EXPECT_EQ(condensed.at("estVol"), 55);
    EXPECT_EQ(condensed.at("estDiff"), 30);
    EXPECT_EQ(condensed.at("pop"), 61);
    EXPECT_TRUE(condensed.at("popSource").is_string());
    EXPECT_FALSE(condensed.contains("checked"));
}

}  // namespace
}  // namespace vorlaquin::mcp
