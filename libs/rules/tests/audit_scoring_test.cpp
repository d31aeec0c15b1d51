#include "vorlaquin/rules/audit_scoring.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audit_fixture.hpp"

namespace vorlaquin::rules {

void PrintTo(AuditIssueKind kind, std::ostream* os) {
    *os << audit_wire_name(kind);
}

namespace {

using testing::app;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using K = AuditIssueKind;
using F = ListingField;

class AuditScoringTest : public ::testing::Test {
  protected:
    AuditTables tables = testing::audit_tables();

    // Two phrases on the App Store: "photo editor" ranked 4 behind a strong leader, "collage
    // maker" unranked behind two small apps.
    static AuditScoreInput two_phrases() {
        AuditScoreInput in;
        in.store = Store::apple;
        in.app_id = "me";
        in.developer = "Me Inc";
        in.rank_scored = true;
        in.localized = true;
        in.own_rating_count = 1000;
        in.strength = 20;
        in.winnability = WinnabilityTables{.midpoint = 10,
                                           .width = 8,
                                           .ranked_top = 10,
                                           .ranked_within = 50,
                                           .ranked_floor = 0.5,
                                           .winnable = 0.35};
        in.phrases = {
            {"photo editor",
             {app("snap", "Snapix: Photo Editor", "Snap Co", 50000),
              app("pix", "PixFix", "Pix Ltd", 800), app("sib", "Me Photo", " ME INC ", 10),
              app("me", "Photo Editor Pro", "Me Inc", 1000),
              app("col", "Collage Maker", "Col", 20)},
             4,
             50,
             60},
            {"collage maker",
             {app("col", "Collage Maker", "Col", 20), app("pix", "PixFix", "Pix Ltd", 900)},
             std::nullopt,
             20,
             30},
        };
        Listing listing;
        listing.title = "Photo Editor Pro";
        listing.subtitle = "Edit photos fast";
        listing.keywords = "photo,collage,filter,snapix";
        in.listing = listing;
        return in;
    }

    static AuditIssue issue(K kind, AuditSeverity severity, F field, std::vector<std::string> words,
                            std::optional<std::uint32_t> count) {
        return {kind,         severity,     field,
                std::nullopt, std::nullopt, std::move(words),
                count,        false,        AuditActionId::names};
    }
};

TEST_F(AuditScoringTest, TwoPhraseCountryGivesEverySection) {
    const AuditScores s = score_audit_country(two_phrases(), tables);

    // 61 x 0.543 (rank 4 on the visibility curve) over 92 weight.
    EXPECT_EQ(s.rankings, (AuditRankings{36, 1, 1, 1, 2}));
    EXPECT_EQ(s.avg_rank, 4.0);

    ASSERT_EQ(s.listing.fields.size(), 3u);
    EXPECT_EQ(s.listing.fields[0], (AuditField{F::title, 88, {"editor", "photo"}, {"collage"}}));
    EXPECT_EQ(s.listing.fields[1], (AuditField{F::subtitle, 40, {"photo"}, {"editor", "collage"}}));
    EXPECT_EQ(s.listing.fields[2],
              (AuditField{F::keywords, 50, {"photo", "collage"}, {"editor", "maker"}}));
    EXPECT_EQ(s.listing.score, 66);
    EXPECT_EQ(s.listing.head, (AuditHead{"photo editor", 60, AuditHeadPosition::at_start}));

    // The gate of "photo editor" is the second weakest of two rivals (the leader); the sibling
    // app from the same developer is no rival.
    const AuditCompetition& c = s.competition;
    EXPECT_EQ(c.score, 38);
    EXPECT_EQ(c.ease, AuditEase::hard);
    EXPECT_EQ(c.contested, 2u);
    EXPECT_EQ(c.beatable, 1u);
    EXPECT_EQ(c.top3, 0u);
    EXPECT_EQ(c.best_chance, (AuditBestChance{"photo editor", 4, 60, "Snapix: Photo Editor", 15,
                                              AuditEase::hard}));

    // 0.5 x 36 + 0.3 x 66 + 0.2 x 38 = 45.4, under the cap of 36 + 15.
    EXPECT_EQ(s.total, 45);
    EXPECT_EQ(s.verdict, AuditVerdictId::align);

    EXPECT_THAT(
        s.issues,
        ElementsAre(issue(K::subtitle_repeats_name, AuditSeverity::warn, F::subtitle, {"photo"}, 1),
                    issue(K::keywords_repeat, AuditSeverity::warn, F::keywords, {"photo"}, 1),
                    issue(K::keywords_room, AuditSeverity::warn, F::keywords, {}, 73),
                    issue(K::competitor_brand, AuditSeverity::warn, F::keywords, {"Snapix"}, 1)));

    EXPECT_THAT(s.top, ElementsAre(AuditPhraseRow{"photo editor", 60, 4, 50, true}));
    EXPECT_THAT(s.gaps, ElementsAre(AuditPhraseRow{"collage maker", 30, std::nullopt, 20, false}));
    EXPECT_EQ(s.gap_count, 1u);
    EXPECT_EQ(s.winnable_status, AuditWinnableStatus::listed);
    EXPECT_THAT(s.winnable, ElementsAre(AuditWinnable{"collage maker", 30, 20, std::nullopt, 78}));

    std::vector<std::string> ids;
    for (const auto& row : s.competitors) ids.push_back(row.app.id);
    EXPECT_THAT(ids, ElementsAre("pix", "col", "snap", "sib"));
    EXPECT_EQ(s.competitors[0].top10, 2u);
    EXPECT_EQ(s.competitors[0].best_rank, 2u);
    EXPECT_EQ(s.competitors[0].ahead, 2u);
    EXPECT_EQ(s.competitors[0].avg_rank, 2.0);
    EXPECT_EQ(s.competitors[1].ahead, 1u);  // behind the app on "photo editor"
    EXPECT_EQ(s.competitors[1].avg_rank, 3.0);
    EXPECT_TRUE(s.competitors[3].same_developer);
    ASSERT_TRUE(s.you.has_value());
    EXPECT_EQ(s.you->name, "Photo Editor Pro");

    // Same input, same result: the competitor map keeps a fixed order.
    EXPECT_EQ(score_audit_country(two_phrases(), tables).competitors, s.competitors);
}

TEST_F(AuditScoringTest, NoPhrases) {
    AuditScoreInput in = two_phrases();
    in.phrases.clear();
    const AuditScores s = score_audit_country(in, tables);
    EXPECT_EQ(s.rankings, (AuditRankings{std::nullopt, 0, 0, 0, 0}));
    EXPECT_FALSE(s.avg_rank.has_value());
    EXPECT_EQ(s.winnable_status, AuditWinnableStatus::unavailable);
    EXPECT_THAT(s.competitors, IsEmpty());
    EXPECT_FALSE(s.you.has_value());
    EXPECT_FALSE(s.competition.score.has_value());
    EXPECT_FALSE(s.competition.best_chance.has_value());
}

TEST_F(AuditScoringTest, TotalAndVerdictCases) {
    struct Case {
        const char* name;
        std::function<void(AuditScoreInput&, AuditTables&)> change;
        std::optional<std::uint8_t> total;
        std::optional<AuditVerdictId> verdict;
    };
    const Case cases[] = {
        // Listing 66 and competition 38 only.
        {"brainstorm project", [](AuditScoreInput& in, AuditTables&) { in.rank_scored = false; },
         55, AuditVerdictId::fine},
        {"all weights zero",
         [](AuditScoreInput&, AuditTables& t) {
             t.weights = {0, 0, 0};
         },
         std::nullopt, AuditVerdictId::align},
        {"capped over rankings",
         [](AuditScoreInput&, AuditTables& t) {
             t.weights = {0.01, 1, 0};
             t.cap_over_rankings = 5;
         },
         41, AuditVerdictId::align},
        {"not localized comes before pivot",
         [](AuditScoreInput& in, AuditTables& t) {
             in.localized = false;
             t.verdict.align_listing = 70;
             t.verdict.pivot_rankings = 50;
         },
         45, AuditVerdictId::localize},
        {"pivot on rankings",
         [](AuditScoreInput&, AuditTables& t) { t.verdict.pivot_rankings = 37; }, 45,
         AuditVerdictId::pivot},
        {"wanted gaps make align",
         [](AuditScoreInput& in, AuditTables& t) {
             in.rank_scored = false;
             t.verdict.gap_demand = 30;
             t.verdict.gap_count = 1;
         },
         55, AuditVerdictId::align},
        {"no listing and no rankings",
         [](AuditScoreInput& in, AuditTables&) {
             in.rank_scored = false;
             in.listing.reset();
         },
         38, std::nullopt},
    };
    for (const auto& c : cases) {
        AuditScoreInput in = two_phrases();
        AuditTables t = tables;
        c.change(in, t);
        const AuditScores s = score_audit_country(in, t);
        EXPECT_EQ(s.total, c.total) << c.name;
        EXPECT_EQ(s.verdict, c.verdict) << c.name;
    }
}

TEST_F(AuditScoringTest, CompetitionCases) {
    struct Case {
        const char* name;
        std::function<void(AuditScoreInput&)> change;
        std::optional<std::uint8_t> score;
        std::uint32_t contested;
        std::uint8_t best_beatability;
        std::optional<std::string> gate;
    };
    // Only "photo editor", ranked 2 with nothing held: a window of one app, the leader.
    const auto second = [](AuditScoreInput& in) {
        in.phrases.resize(1);
        in.phrases[0].rank = 2;
    };
    const Case cases[] = {
        // 50000 ratings against 1000: 1 - log10(51) / 2.
        {"window of one", second, 15, 1, 15, "Snapix: Photo Editor"},
        // 1 - log10(2) / 2.
        {"equal strengths",
         [&](AuditScoreInput& in) {
             second(in);
             in.phrases[0].results[0].rating_count = 1000;
         },
         85, 1, 85, "Snapix: Photo Editor"},
        {"rival without ratings",
         [&](AuditScoreInput& in) {
             second(in);
             in.phrases[0].results[0].rating_count = 0;
         },
         100, 1, 100, "Snapix: Photo Editor"},
        {"no own ratings count as one",
         [&](AuditScoreInput& in) {
             second(in);
             in.own_rating_count = 0;
             in.phrases[0].results[0].rating_count = 9;
         },
         50, 1, 50, "Snapix: Photo Editor"},
    };
    AuditTables t = tables;
    t.competition.lead_rank = 1;
    for (const auto& c : cases) {
        AuditScoreInput in = two_phrases();
        c.change(in);
        const AuditCompetition comp = score_audit_country(in, t).competition;
        EXPECT_EQ(comp.score, c.score) << c.name;
        EXPECT_EQ(comp.contested, c.contested) << c.name;
        ASSERT_TRUE(comp.best_chance.has_value()) << c.name;
        EXPECT_EQ(comp.best_chance->beatability, c.best_beatability) << c.name;
        EXPECT_EQ(comp.best_chance->gate, c.gate) << c.name;
    }
}

TEST_F(AuditScoringTest, HeldPhraseWithDemandScoresFullWithoutContestedDemand) {
    AuditScoreInput in = two_phrases();
    in.phrases[0].rank = 3;
    in.phrases[1].demand = 0;
    const AuditCompetition c = score_audit_country(in, tables).competition;
    EXPECT_EQ(c.top3, 1u);
    EXPECT_EQ(c.contested, 1u);
    EXPECT_EQ(c.score, 100);
    EXPECT_EQ(c.ease, AuditEase::easy);

    in.phrases[0].demand = 0;
    const AuditCompetition none = score_audit_country(in, tables).competition;
    EXPECT_FALSE(none.score.has_value());
    EXPECT_FALSE(none.ease.has_value());
    EXPECT_FALSE(none.best_chance.has_value());
}

TEST_F(AuditScoringTest, EqualChanceKeepsTheFirstPhrase) {
    AuditScoreInput in = two_phrases();
    in.phrases[1] = in.phrases[0];
    in.phrases[1].phrase = "photo studio";
    const AuditCompetition c = score_audit_country(in, tables).competition;
    ASSERT_TRUE(c.best_chance.has_value());
    EXPECT_EQ(c.best_chance->phrase, "photo editor");
}

TEST_F(AuditScoringTest, RankFirstOutsideLeadIsContestedWithNoRival) {
    AuditScoreInput in = two_phrases();
    in.phrases.resize(1);
    in.phrases[0].rank = 1;
    AuditTables t = tables;
    t.competition.lead_rank = 0;
    const AuditCompetition c = score_audit_country(in, t).competition;
    EXPECT_EQ(c.contested, 1u);
    EXPECT_EQ(c.score, 100);
    ASSERT_TRUE(c.best_chance.has_value());
    EXPECT_FALSE(c.best_chance->gate.has_value());
    EXPECT_EQ(c.best_chance->ease, AuditEase::easy);
}

TEST_F(AuditScoringTest, GooglePlayRivalStrengthUsesInstalls) {
    AuditScoreInput in = two_phrases();
    in.store = Store::google;
    in.phrases.resize(1);
    in.phrases[0].rank = 2;
    AuditTables t = tables;
    t.competition.lead_rank = 1;
    // Own strength is 1 on Google Play; 50 installs make one rating-equivalent, and a rival
    // without an install count is judged on its ratings.
    const struct {
        std::optional<std::uint64_t> installs;
        std::uint64_t ratings;
        std::uint8_t score;
    } cases[] = {{450, 50000, 50}, {4950, 50000, 0}, {std::nullopt, 9, 50}};
    for (const auto& c : cases) {
        in.phrases[0].results[0].installs = c.installs;
        in.phrases[0].results[0].rating_count = c.ratings;
        EXPECT_EQ(score_audit_country(in, t).competition.score, c.score) << c.ratings;
    }
}

TEST_F(AuditScoringTest, ManualCompetitorIsListedOnceAfterFoundRows) {
    AuditScoreInput in = two_phrases();
    in.manual_competitors = {app("pix", "PixFix", "Pix Ltd", 900), app("me", "Mine", "Me Inc", 1),
                             app("new", "Newcomer", "N", 5)};
    in.dismissed = {"snap"};
    const AuditScores s = score_audit_country(in, tables);
    std::vector<std::pair<std::string, bool>> rows;
    for (const auto& row : s.competitors) rows.emplace_back(row.app.id, row.manual);
    EXPECT_THAT(rows, ElementsAre(std::pair<std::string, bool>{"col", false},
                                  std::pair<std::string, bool>{"sib", false},
                                  std::pair<std::string, bool>{"pix", true},
                                  std::pair<std::string, bool>{"new", true}));
    EXPECT_EQ(s.competitors[2].top10, 2u);
    EXPECT_EQ(s.competitors[3].top10, 0u);
    EXPECT_FALSE(s.competitors[3].best_rank.has_value());
    EXPECT_FALSE(s.competitors[3].avg_rank.has_value());
}

TEST_F(AuditScoringTest, PhraseListCases) {
    struct Case {
        const char* name;
        std::function<void(AuditScoreInput&, AuditTables&)> change;
        std::size_t top;
        std::size_t gaps;
        std::uint32_t gap_count;
        AuditWinnableStatus status;
        std::vector<std::uint8_t> chances;
    };
    const Case cases[] = {
        {"ranked at top_rank is a top row",
         [](AuditScoreInput& in, AuditTables&) { in.phrases[0].rank = 10; },
         1,
         1,
         1,
         AuditWinnableStatus::listed,
         {78}},
        // Rank 11 within ranked_within: the logistic 0.18 is raised to the floor 0.5.
        {"one below top_rank is a candidate",
         [](AuditScoreInput& in, AuditTables&) { in.phrases[0].rank = 11; },
         0,
         2,
         2,
         AuditWinnableStatus::listed,
         {50, 78}},
        {"difficulty at strength plus midpoint",
         [](AuditScoreInput& in, AuditTables&) { in.phrases[1].difficulty = 30; },
         1,
         1,
         1,
         AuditWinnableStatus::listed,
         {50}},
        {"no list sizes",
         [](AuditScoreInput&, AuditTables& t) {
             t.lists.gaps = 0;
             t.lists.top = 0;
         },
         0,
         0,
         1,
         AuditWinnableStatus::listed,
         {}},
        {"unknown difficulty",
         [](AuditScoreInput& in, AuditTables&) { in.phrases[1].difficulty.reset(); },
         1,
         1,
         1,
         AuditWinnableStatus::unavailable,
         {}},
        {"nothing winnable",
         [](AuditScoreInput& in, AuditTables&) { in.phrases[1].difficulty = 90; },
         1,
         1,
         1,
         AuditWinnableStatus::none_winnable,
         {}},
        {"unknown strength",
         [](AuditScoreInput& in, AuditTables&) { in.strength.reset(); },
         1,
         1,
         1,
         AuditWinnableStatus::unknown_strength,
         {}},
        {"no winnability tables",
         [](AuditScoreInput& in, AuditTables&) { in.winnability.reset(); },
         1,
         1,
         1,
         AuditWinnableStatus::unavailable,
         {}},
    };
    for (const auto& c : cases) {
        AuditScoreInput in = two_phrases();
        AuditTables t = tables;
        c.change(in, t);
        const AuditScores s = score_audit_country(in, t);
        EXPECT_EQ(s.top.size(), c.top) << c.name;
        EXPECT_EQ(s.gaps.size(), c.gaps) << c.name;
        EXPECT_EQ(s.gap_count, c.gap_count) << c.name;
        EXPECT_EQ(s.winnable_status, c.status) << c.name;
        std::vector<std::uint8_t> chances;
        for (const auto& w : s.winnable) chances.push_back(w.chance);
        EXPECT_EQ(chances, c.chances) << c.name;
    }
}

TEST_F(AuditScoringTest, WinnableTiesKeepPhraseOrderAndRowsSortByDemandThenRank) {
    AuditScoreInput in = two_phrases();
    in.listing.reset();
    in.phrases = {{"b phrase", {}, std::nullopt, 20, 40},
                  {"a phrase", {}, std::nullopt, 20, 40},
                  {"c phrase", {}, 15, 20, 40},
                  {"d phrase", {}, 12, 20, 40}};
    const AuditScores s = score_audit_country(in, tables);
    std::vector<std::string> gaps, winnable;
    for (const auto& g : s.gaps) gaps.push_back(g.phrase);
    for (const auto& w : s.winnable) winnable.push_back(w.phrase);
    EXPECT_THAT(gaps, ElementsAre("d phrase", "c phrase", "a phrase", "b phrase"));
    EXPECT_FALSE(s.gaps[0].covered.has_value());
    // Ranked 12 and 15 (within ranked_within) keep their logistic chance, above the floor, so all
    // four share one key and sort by phrase.
    EXPECT_THAT(winnable, ElementsAre("a phrase", "b phrase", "c phrase", "d phrase"));
}

struct ListingCase {
    const char* name;
    friend void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }
    Store store;
    Listing listing;
    std::vector<std::pair<std::string, std::uint8_t>> phrases;  // phrase, demand
    bool localized;
    std::vector<K> kinds;
};

class AuditListingIssuesTest : public ::testing::TestWithParam<ListingCase> {};

TEST_P(AuditListingIssuesTest, IssuesInSeverityThenProductionOrder) {
    const AuditTables tables = testing::audit_tables();
    AuditScoreInput in;
    in.store = GetParam().store;
    in.localized = GetParam().localized;
    in.listing = GetParam().listing;
    for (const auto& [phrase, demand] : GetParam().phrases) {
        in.phrases.push_back({phrase, {}, std::nullopt, std::nullopt, demand});
    }
    std::vector<K> kinds;
    for (const auto& issue : score_audit_country(in, tables).issues) kinds.push_back(issue.kind);
    EXPECT_THAT(kinds, ElementsAreArray(GetParam().kinds));
}

Listing apple_listing(const char* title, std::optional<std::string> subtitle,
                      std::optional<std::string> keywords) {
    Listing l;
    l.title = title;
    l.subtitle = std::move(subtitle);
    l.keywords = std::move(keywords);
    return l;
}

Listing play_listing(const char* title, std::optional<std::string> short_description,
                     std::optional<std::string> description) {
    Listing l;
    l.title = title;
    l.short_description = std::move(short_description);
    l.description = std::move(description);
    return l;
}

const std::string k88(88, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, AuditListingIssuesTest,
    ::testing::Values(
        ListingCase{"NoDemandNoNameOrKeywordIssues",
                    Store::apple,
                    apple_listing("Zen", "Calm", "zen,zen"),
                    {{"calm sleep", 0}},
                    true,
                    {}},
        ListingCase{"TopPhraseMissingAndNoPhraseAreBad",
                    Store::apple,
                    apple_listing("Zen", "", "photo,editor"),
                    {{"photo editor", 50}},
                    true,
                    {K::top_phrase_missing, K::name_no_phrase, K::empty_field, K::keywords_room}},
        ListingCase{"NotLocalizedAfterBadBeforeWarn",
                    Store::apple,
                    apple_listing("Best Editor Photo", "", "photo"),
                    {{"photo editor", 50}, {"editor", 10}},
                    false,
                    {K::empty_field, K::not_localized, K::name_starts_elsewhere, K::keywords_repeat,
                     K::keywords_room}},
        ListingCase{"HeadOtherThanFirstPhrase",
                    Store::apple,
                    apple_listing("Editor", "Sharp", std::nullopt),
                    {{"photo editor", 50}, {"editor", 10}},
                    true,
                    {K::top_phrase_missing, K::name_not_top_phrase}},
        ListingCase{"HeadLaterInName",
                    Store::apple,
                    apple_listing("Sharp Photo Editor", "Clear", std::nullopt),
                    {{"photo editor", 50}},
                    true,
                    {K::name_starts_elsewhere}},
        ListingCase{"UnmatchedIgnoredSpacedRoom",
                    Store::apple,
                    apple_listing("Photo Editor", "Clear", "free, zzz,yyy, xxx,photo"),
                    {{"photo editor", 50}},
                    true,
                    {K::keywords_repeat, K::keywords_ignored_words, K::keywords_unmatched,
                     K::keywords_room, K::keywords_spacing}},
        ListingCase{"KeywordRoomAtThreshold",
                    Store::apple,
                    apple_listing("Photo Editor", "Clear", k88),
                    {{"photo editor", 50}},
                    true,
                    {K::keywords_room}},
        ListingCase{"KeywordRoomBelowThreshold",
                    Store::apple,
                    apple_listing("Photo Editor", "Clear", k88 + "x"),
                    {{"photo editor", 50}},
                    true,
                    {}},
        ListingCase{"PlayStuffedMissingAndEmptyShort",
                    Store::google,
                    play_listing("Photo Editor", std::nullopt,
                                 "photo editor photo editor photo editor photo editor"),
                    {{"photo editor", 50}, {"collage", 30}},
                    true,
                    {K::empty_field, K::stuffing, K::full_missing_phrases}},
        ListingCase{"PlayBlankDescription",
                    Store::google,
                    play_listing("Photo Editor", "Edit photos", "  "),
                    {{"photo editor", 50}},
                    true,
                    {K::empty_field}},
        ListingCase{"PlayThreeOccurrencesIsNoStuffing",
                    Store::google,
                    play_listing("Photo Editor", "Edit", "photo editor photo editor photo editor"),
                    {{"photo editor", 50}},
                    true,
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AuditScoringTest, KeywordRepeatsAndWordListCut) {
    AuditScoreInput in = two_phrases();
    in.listing->title = "Editor";
    in.listing->subtitle = "Sharp";
    in.listing->keywords = "photo,editor,photo";
    const AuditScores s = score_audit_country(in, tables);
    const auto repeat = std::find_if(s.issues.begin(), s.issues.end(), [](const AuditIssue& i) {
        return i.kind == K::keywords_repeat;
    });
    ASSERT_NE(repeat, s.issues.end());
    EXPECT_THAT(repeat->words, ElementsAre("editor", "photo"));
    EXPECT_EQ(repeat->count, 2u);

    AuditTables t = tables;
    t.issues.max_words = 0;
    const AuditScores cut = score_audit_country(in, t);
    for (const auto& issue : cut.issues) EXPECT_THAT(issue.words, IsEmpty());
    for (const auto& field : cut.listing.fields) EXPECT_THAT(field.missing, IsEmpty());
    const auto cut_repeat =
        std::find_if(cut.issues.begin(), cut.issues.end(),
                     [](const AuditIssue& i) { return i.kind == K::keywords_repeat; });
    ASSERT_NE(cut_repeat, cut.issues.end());
    EXPECT_EQ(cut_repeat->count, 2u);
}

TEST_F(AuditScoringTest, PlayFieldScores) {
    AuditScoreInput in = two_phrases();
    in.store = Store::google;
    // Every top phrase is in the title: the short description has nothing left to carry.
    in.listing = play_listing("Photo Editor & Collage Maker", "Quick edits", std::nullopt);
    AuditScores s = score_audit_country(in, tables);
    ASSERT_EQ(s.listing.fields.size(), 3u);
    EXPECT_EQ(s.listing.fields[1].score, 100);
    EXPECT_FALSE(s.listing.fields[2].score.has_value());

    // Short: "collage maker" word by word (0.6); full: "photo editor" once (0.7), "collage maker"
    // twice (below the repeat minimum of 3, so once: 0.7).
    in.listing = play_listing("Photo Editor", "Maker of collage art",
                              "A photo editor. Collage maker, collage maker.");
    s = score_audit_country(in, tables);
    EXPECT_EQ(s.listing.fields[1], (AuditField{F::short_description, 60, {"collage maker"}, {}}));
    EXPECT_EQ(s.listing.fields[2],
              (AuditField{F::description, 70, {"photo editor", "collage maker"}, {}}));

    in.phrases.clear();
    s = score_audit_country(in, tables);
    EXPECT_FALSE(s.listing.fields[1].score.has_value());
}

TEST_F(AuditScoringTest, WordDemandSplitsPhraseDemandOverTerms) {
    AuditScoreInput in = two_phrases();
    in.phrases = {{"photo editor", {}, std::nullopt, std::nullopt, 60},
                  {"editor", {}, std::nullopt, std::nullopt, 40}};
    // editor 70, photo 30; a title floor of 3 against two words judges both.
    in.listing = apple_listing("Editor", "Editor", std::nullopt);
    const AuditScores s = score_audit_country(in, tables);
    EXPECT_EQ(s.listing.fields[1], (AuditField{F::subtitle, 70, {"editor"}, {"photo"}}));
}

TEST(AuditHeadTest, GenericLeadWordsStillCountAsStart) {
    const AuditTables tables = testing::audit_tables();
    AuditScoreInput in;
    in.listing = apple_listing("Best App Photo Editor", "x", std::nullopt);
    in.phrases = {{"photo editor", {}, std::nullopt, std::nullopt, 50}};
    EXPECT_EQ(score_audit_country(in, tables).listing.head,
              (AuditHead{"photo editor", 50, AuditHeadPosition::at_start}));
}

TEST(PhraseOccurrenceTest, CountsRunsAndPositions) {
    const TextIndex text = index_text("photo photo photo editor; Photos!");
    EXPECT_EQ(count_phrase_occurrences(text, "photo photo"), 2u);
    EXPECT_EQ(count_phrase_occurrences(text, "photo"), 4u);
    EXPECT_EQ(count_phrase_occurrences(text, "!!"), 0u);
    EXPECT_EQ(count_phrase_occurrences(index_text("写真写真写真"), "写真写真"), 1u);
    EXPECT_EQ(has_phrase_tokens(text.tokens, "photo editor"), 2u);
    EXPECT_EQ(has_phrase_tokens(text.tokens, "editor photo photo"), std::nullopt);
    EXPECT_EQ(has_phrase_tokens(text.tokens, "写真"), std::nullopt);
}

}  // namespace
}  // namespace vorlaquin::rules
