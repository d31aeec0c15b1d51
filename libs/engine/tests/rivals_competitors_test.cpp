#include <gtest/gtest.h>

#include "vorlaquin/engine/projects/rivals.hpp"

namespace vorlaquin::engine {
namespace {

AppSummary competitors_app(const std::string& id, std::uint64_t ratings = 0) {
    AppSummary a;
    a.id = id;
    a.name = "App " + id;
    a.rating_count = ratings;
    return a;
}

// A page whose `top` holds the given ids; `result_ids` is `top` followed by `more`.
storage::SerpSnapshot competitors_page(const std::string& phrase,
                                       const std::vector<std::string>& top,
                                       std::optional<std::uint8_t> volume = std::nullopt,
                                       const std::vector<std::string>& more = {}) {
    storage::SerpSnapshot s;
    s.phrase = phrase;
    s.country = "us";
    for (const auto& id : top) {
        s.top.push_back(competitors_app(id));
        s.result_ids.push_back(id);
    }
    for (const auto& id : more) s.result_ids.push_back(id);
    s.volume = volume;
    return s;
}

storage::ProjectRow competitors_project(std::optional<std::string> app_id) {
    storage::ProjectRow p;
    p.id = 1;
    p.store_app_id = std::move(app_id);
    p.main_country = "us";
    return p;
}

const CompetitorRow* competitors_find(const std::vector<CompetitorRow>& rows, const std::string& id,
                                      CompetitorRelation relation) {
    for (const auto& r : rows) {
        if (r.app.id == id && r.relation == relation) return &r;
    }
    return nullptr;
}

TEST(RankCompetitors, NothingSelectedGivesNoRows) {
    LatestSerps results;
    results[{1, "us"}] = competitors_page("a", {"x", "y"});
    results[{2, "us"}] = competitors_page("b", {"x", "y"});
    const auto project = competitors_project("mine");
    EXPECT_TRUE(rank_competitors(project, "us", {}, results).empty());
    EXPECT_TRUE(rank_competitors(project, "gb", {{1, false}, {2, false}}, results).empty());
    EXPECT_TRUE(rank_competitors(project, "us", {{1, false}, {2, false}}, {}).empty());
}

TEST(RankCompetitors, CountsAheadGapAndMissingPerPage) {
    // Page "a": the app at 3; x at 1 is ahead, y at 5 is behind.
    // Page "b": the app is absent; x and y are both ahead and the app is missing.
    // Page "c": the app at 25, beyond the counted entries: everything counted is ahead.
    LatestSerps results;
    std::vector<std::string> filler(19, "");
    for (std::size_t i = 0; i < filler.size(); ++i) filler[i] = "f" + std::to_string(i);
    filler.back() = "mine";  // position 25 of the results
    results[{1, "us"}] = competitors_page("a", {"x", "q", "mine", "r", "y"}, 40);
    results[{2, "us"}] = competitors_page("b", {"x", "y"}, 3);
    results[{3, "us"}] = competitors_page("c", {"p1", "p2", "p3", "p4", "p5", "y"}, std::nullopt,
                                          filler);
    results[{4, "gb"}] = competitors_page("a", {"x", "y"});
    const CompetitorTermFilter filter{{1, false}, {2, false}, {3, false}, {4, false}};
    const auto rows = rank_competitors(competitors_project("mine"), "us", filter, results);

    const auto* x = competitors_find(rows, "x", CompetitorRelation::losing_to);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->ahead_count, 2U);
    EXPECT_EQ(x->missing_count, 1U);
    EXPECT_EQ(x->shared_phrases, 2U);
    EXPECT_EQ(x->behind_count, 0U);
    EXPECT_DOUBLE_EQ(x->score, 40 * 10 + 5 * 10);
    EXPECT_DOUBLE_EQ(x->gap_score, 40 * 10 + 2 * 5 * 10);
    EXPECT_EQ(x->avg_rank, 1.0);

    // y: behind on "a" (5 after 3), ahead on "b" (missing) and "c" (app at 25): losing, 2 of 3.
    const auto* y = competitors_find(rows, "y", CompetitorRelation::losing_to);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->ahead_count, 2U);
    EXPECT_EQ(y->behind_count, 1U);
    EXPECT_EQ(y->missing_count, 1U);
    EXPECT_DOUBLE_EQ(y->score, 40 * 6 + 5 * 9 + 5 * 5);
    EXPECT_DOUBLE_EQ(y->gap_score, 2 * 5 * 9 + 5 * 5);
    EXPECT_DOUBLE_EQ(*y->avg_rank, (5 + 2 + 6) / 3.0);

    // Apps seen on a single page give no row; the own app never does.
    for (const auto& r : rows) {
        EXPECT_NE(r.app.id, "mine");
        EXPECT_NE(r.app.id, "q");
        EXPECT_NE(r.app.id, "p1");
    }
    // Losing rows by gap; then the "top" rows by score.
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[0].app.id, "x");
    EXPECT_EQ(rows[1].app.id, "y");
    EXPECT_EQ(rows[2].relation, CompetitorRelation::top);
    EXPECT_EQ(rows[2].app.id, "x");
    EXPECT_EQ(rows[3].app.id, "y");
}

TEST(RankCompetitors, HalfAheadIsLosingFewerIsAheadOf) {
    LatestSerps results;
    // The app at 2 everywhere. "h" is at 1 on two of four pages (ahead half the time), "l" at 1 on
    // one of four pages.
    results[{1, "us"}] = competitors_page("p1", {"h", "mine", "l"});
    results[{2, "us"}] = competitors_page("p2", {"h", "mine", "l"});
    results[{3, "us"}] = competitors_page("p3", {"l", "mine", "h"});
    results[{4, "us"}] = competitors_page("p4", {"z", "mine", "h", "l"});
    const CompetitorTermFilter filter{{1, false}, {2, false}, {3, false}, {4, false}};
    const auto rows = rank_competitors(competitors_project("mine"), "us", filter, results);
    EXPECT_NE(competitors_find(rows, "h", CompetitorRelation::losing_to), nullptr);
    EXPECT_NE(competitors_find(rows, "l", CompetitorRelation::ahead_of), nullptr);
    EXPECT_EQ(competitors_find(rows, "l", CompetitorRelation::losing_to), nullptr);
}

TEST(RankCompetitors, DuplicatesTenEntriesAndSharedPhrases) {
    LatestSerps results;
    // "d" twice on the page: counted once at 1; "e" keeps its position 3. Entries after the tenth
    // never count ("k" at 11).
    results[{1, "us"}] = competitors_page(
        "one", {"d", "mine", "d", "e", "a4", "a5", "a6", "a7", "a8", "a9", "k"}, 10);
    // Two keywords with one phrase: counted once, doubled because one of them is a listing term.
    results[{2, "us"}] = competitors_page("two", {"d", "e", "k"}, 10);
    results[{3, "us"}] = competitors_page("two", {"d", "e", "k"}, 10);
    const CompetitorTermFilter filter{{1, false}, {2, false}, {3, true}};
    const auto rows = rank_competitors(competitors_project("mine"), "us", filter, results);
    const auto* d = competitors_find(rows, "d", CompetitorRelation::top);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->shared_phrases, 2U);
    EXPECT_DOUBLE_EQ(d->score, 10 * 10 + 20 * 10);
    const auto* e = competitors_find(rows, "e", CompetitorRelation::top);
    ASSERT_NE(e, nullptr);
    EXPECT_DOUBLE_EQ(*e->avg_rank, (4 + 2) / 2.0);
    EXPECT_EQ(competitors_find(rows, "k", CompetitorRelation::top), nullptr);
}

TEST(RankCompetitors, TiesGroupLimitsAndBrainstormProjects) {
    LatestSerps results;
    std::vector<std::string> ids;
    for (int i = 0; i < 10; ++i) ids.push_back("c" + std::to_string(i));
    // Two pages with the same ten apps and a third and fourth with ten others: twenty competitors,
    // all ahead of an app that ranks nowhere.
    std::vector<std::string> others;
    for (int i = 0; i < 10; ++i) others.push_back("o" + std::to_string(i));
    results[{1, "us"}] = competitors_page("a", ids);
    results[{2, "us"}] = competitors_page("b", ids);
    results[{3, "us"}] = competitors_page("c", others);
    results[{4, "us"}] = competitors_page("d", others);
    // Equal scores: the larger rating count first, then the smaller id.
    results[{3, "us"}].top[0].rating_count = 50;
    const CompetitorTermFilter filter{{1, false}, {2, false}, {3, false}, {4, false}};

    const auto rows = rank_competitors(competitors_project("mine"), "us", filter, results);
    std::size_t losing = 0, top = 0;
    for (const auto& r : rows) {
        losing += r.relation == CompetitorRelation::losing_to;
        top += r.relation == CompetitorRelation::top;
    }
    EXPECT_EQ(losing, 15U);
    EXPECT_EQ(top, 15U);
    EXPECT_EQ(rows.size(), 30U);
    EXPECT_EQ(rows[15].app.id, "o0");  // the larger rating count wins the tie
    EXPECT_EQ(rows[16].app.id, "c0");

    const auto idea = rank_competitors(competitors_project(std::nullopt), "us", filter, results);
    ASSERT_EQ(idea.size(), 15U);
    for (const auto& r : idea) {
        EXPECT_EQ(r.relation, CompetitorRelation::top);
        EXPECT_EQ(r.gap_score, 0);
        EXPECT_EQ(r.missing_count, 0U);
        EXPECT_EQ(r.ahead_count, r.shared_phrases);
    }
}

TEST(RankCompetitors, RowsCarrySanitizedLinks) {
    LatestSerps results;
    results[{1, "us"}] = competitors_page("a", {"x"});
    results[{2, "us"}] = competitors_page("b", {"x"});
    results[{1, "us"}].top[0].icon_url = "http://is1.mzstatic.com/i.png";
    results[{1, "us"}].top[0].store_url = " https://Apps.Apple.com/app/id1 ";
    const auto rows =
        rank_competitors(competitors_project("mine"), "us", {{1, false}, {2, false}}, results);
    ASSERT_FALSE(rows.empty());
    EXPECT_FALSE(rows[0].app.icon_url);
    EXPECT_EQ(rows[0].app.store_url, "https://apps.apple.com/app/id1");
}

}  // namespace
}  // namespace vorlaquin::engine
