#include "vorlaquin/rules/brand_search.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {
namespace {

SearchResultApp app(std::string_view id, std::string_view name, std::uint64_t ratings,
                    std::optional<std::string_view> developer = std::nullopt) {
    SearchResultApp a;
    a.id = id;
    a.name = name;
    a.rating_count = ratings;
    a.developer = developer;
    return a;
}

std::optional<BrandSearchInfo> detect(std::string_view phrase,
                                      const std::vector<SearchResultApp>& results,
                                      const std::vector<std::string>& own = {}) {
    return detect_brand_search(SearchResults{phrase, false, results}, own, 1.0);
}

class BrandSearchTest : public ::testing::Test {
  protected:
    void SetUp() override { set_generic_words(std::vector<std::string>{"app", "free", "best"}); }
};

TEST_F(BrandSearchTest, LeaderNeedsTenThousandRatings) {
    EXPECT_EQ(detect("zentrix", {app("1", "Zentrix", 9'999)}), std::nullopt);
    const auto info = detect("zentrix", {app("1", "Zentrix", 10'000)});
    ASSERT_TRUE(info);
    EXPECT_EQ(info->leader_id, "1");
    EXPECT_EQ(info->leader_name, "Zentrix");
    EXPECT_EQ(info->leader_ratings, 10'000u);
    // Nothing after the leader: no difficulty without it.
    EXPECT_EQ(info->difficulty_without_leader, std::nullopt);
    EXPECT_EQ(detect("zentrix", {}), std::nullopt);
}

TEST_F(BrandSearchTest, DeveloperNameIsEvidenceWithoutCompanyWords) {
    struct Case {
        const char* phrase;
        const char* developer;
        bool brand;
    };
    const Case cases[] = {
        {"zentrix", "Zentrix AB", true},
        {"zentrix", "Zentrix Games Studio Inc.", true},
        {"zen trix", "ZenTrix", true},
        {"studio", "Studio", true},  // a single company word stays
        {"zentrix", "Zentrix Labs Berlin", false},
        {"zentrix", "Other Corp", false},
    };
    for (const auto& c : cases) {
        // The name gives no evidence of its own.
        const auto info = detect(c.phrase, {app("1", "Focus Timer", 50'000, c.developer)});
        EXPECT_EQ(info.has_value(), c.brand) << c.phrase << " / " << c.developer;
    }
}

TEST_F(BrandSearchTest, NameIsEvidenceWhenItsFirstWordIsThePhrase) {
    EXPECT_TRUE(detect("zen trix", {app("1", "ZenTrix Lite", 50'000)}));
    EXPECT_FALSE(detect("word quest", {app("1", "Word Quest Saga", 50'000)}));
}

TEST_F(BrandSearchTest, TheUsersOwnAppIsNeverABrandToAvoid) {
    EXPECT_FALSE(detect("zentrix", {app("42", "Zentrix", 900'000)}, {"7", "42"}));
    EXPECT_TRUE(detect("zentrix", {app("42", "Zentrix", 900'000)}, {"420"}));
}

TEST_F(BrandSearchTest, ThreeStrongRivalsMakeThePhraseGeneric) {
    // Rivals carry the phrase fully but do not start with it, so they are not look-alikes.
    std::vector<SearchResultApp> results = {
        app("1", "Zentrix", 100'000, "Zen Ltd"), app("2", "My Zentrix", 20'000, "B"),
        app("3", "Pro Zentrix", 15'000, "C"), app("4", "Go Zentrix", 10'000, "D")};
    EXPECT_EQ(detect("zentrix", results), std::nullopt);

    // One of them from the leader's own developer is no rival; the leader now needs ten times the
    // median matching rival (index 1 of 10,000 / 15,000 / 20,000 sorted: 15,000).
    results[3].developer = "Zen Ltd";
    EXPECT_EQ(detect("zentrix", results), std::nullopt);  // 100,000 < 150,000
    results[0].rating_count = 150'000;
    results[1].rating_count = 14'000;
    const auto info = detect("zentrix", results);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->difficulty_without_leader);
}

TEST_F(BrandSearchTest, ThreeLookAlikesMakeThePhraseGeneric) {
    std::vector<SearchResultApp> results = {
        app("1", "Zentrix", 5'000'000, "Zen Ltd"), app("2", "Zentrax Clone", 10, "X"),
        app("3", "Zentrix Copy", 12, "Y"), app("4", "Zentric Notes", 9, "Z")};
    EXPECT_EQ(detect("zentrix", results), std::nullopt);
    results.pop_back();
    EXPECT_TRUE(detect("zentrix", results));
}

TEST_F(BrandSearchTest, OnlyLookAlikesDecideWhenNoOtherResultMatches) {
    const std::vector<SearchResultApp> results = {app("1", "Zentrix", 20'000), app("2", "Calm", 1),
                                                  app("3", "Headspace", 9'000'000)};
    const auto info = detect("zentrix", results);
    ASSERT_TRUE(info);
    // The two apps after the leader, equally weighted: the mean of their audiences.
    EXPECT_EQ(info->difficulty_without_leader, 100);
}

TEST_F(BrandSearchTest, LooksAtTenResultsAfterTheLeader) {
    std::vector<SearchResultApp> results = {app("0", "Zentrix", 100'000)};
    for (int i = 0; i < 10; ++i) results.push_back(app("x", "Calm", 1));
    // Beyond the window: would be look-alikes.
    for (int i = 0; i < 3; ++i) results.push_back(app("y", "Zentrix Clone", 1, "Other"));
    EXPECT_TRUE(detect("zentrix", results));
}

TEST(BrandSearchInfo, WritesCamelCaseKeys) {
    const nlohmann::json j = BrandSearchInfo{"123", "Zentrix", 50'000, std::nullopt};
    EXPECT_EQ(
        j.dump(),
        R"({"difficultyWithoutLeader":null,"leaderId":"123","leaderName":"Zentrix","leaderRatings":50000})");
    EXPECT_EQ(nlohmann::json(BrandSearchInfo{"1", "Z", 1, 40})["difficultyWithoutLeader"], 40);
}

struct DifficultyCase {
    const char* name;
    bool google_play;
    std::vector<SearchResultApp> results;
    double scale;
    std::optional<std::uint8_t> difficulty;
};

SearchResultApp play(std::string_view name, std::uint64_t ratings,
                     std::optional<std::uint64_t> installs) {
    SearchResultApp a = app("p", name, ratings);
    a.installs = installs;
    return a;
}

TEST_F(BrandSearchTest, DifficultyIsTheWeightedMedianAudienceOnALogScale) {
    const DifficultyCase cases[] = {
        {"no results", false, {}, 1.0, std::nullopt},
        {"99,999 ratings", false, {app("a", "Calm", 99'999)}, 1.0, 100},
        {"9 ratings", false, {app("a", "Calm", 9)}, 1.0, 20},
        {"half a market doubles the audience", false, {app("a", "Calm", 9)}, 0.5, 26},
        {"scales above 1 count as 1", false, {app("a", "Calm", 9)}, 4.0, 20},
        {"scales below 0.001 count as 0.001", false, {app("a", "Calm", 9)}, 0.0, 79},
        {"a matching name outweighs two others",
         false,
         {app("a", "Zentrix", 100), app("b", "Calm", 1000), app("c", "Focus", 10'000)},
         1.0,
         40},
        {"equal weights: the middle",
         false,
         {app("a", "Calm", 100), app("b", "Calm", 1000), app("c", "Focus", 10'000)},
         1.0,
         60},
        {"an even split takes the mean",
         false,
         {app("a", "Calm", 9), app("b", "Focus", 99)},
         1.0,
         35},
        {"Play: installs alone", true, {play("Calm", 0, 600'000)}, 1.0, 80},
        {"Play: installs and ratings", true, {play("Calm", 100, 600'000)}, 1.0, 60},
        {"Play: ratings alone", true, {play("Calm", 100, std::nullopt)}, 1.0, 40},
        {"App Store ignores installs", false, {play("Calm", 100, 600'000)}, 1.0, 40},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            difficulty_from_results(SearchResults{"zentrix", c.google_play, c.results}, c.scale),
            c.difficulty)
            << c.name;
    }
}

TEST_F(BrandSearchTest, DifficultyReadsTheFirstTenResults) {
    std::vector<SearchResultApp> results;
    for (int i = 0; i < 10; ++i) results.push_back(app("a", "Calm", 9));
    for (int i = 0; i < 20; ++i) results.push_back(app("b", "Calm", 9'000'000));
    EXPECT_EQ(difficulty_from_results(SearchResults{"zentrix", false, results}, 1.0), 20);
}

TEST(NameMatchesPhrase, AllowsOneEditFromFiveCharacters) {
    struct Case {
        const char* name;
        std::vector<std::string> words;
        bool matches;
    };
    const Case cases[] = {
        {"ZenTrix Lite", {"zen", "trix"}, true},
        {"Word Quest Saga", {"word", "quest"}, false},
        {"Abce Notes", {"abcd"}, false},  // four characters: exact only
        {"Abcd Notes", {"abcd"}, true},
        {"Zentx Notes", {"zentr"}, true},  // five characters: one edit
        {"Zextx Notes", {"zentr"}, false},
        {"", {"zentr"}, false},
        {"!!!", {"zentr"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(name_matches_phrase(c.name, c.words), c.matches) << c.name;
    }
}

TEST(EditDistance, CountsCharactersNotBytes) {
    EXPECT_EQ(edit_distance("", "abc"), 3u);
    EXPECT_EQ(edit_distance("abc", ""), 3u);
    EXPECT_EQ(edit_distance("kitten", "sitting"), 3u);
    EXPECT_EQ(edit_distance("café", "cafe"), 1u);
    EXPECT_EQ(edit_distance("日本語", "日本"), 1u);
    EXPECT_EQ(edit_distance("same", "same"), 0u);
}

TEST(BrandFromAppName, KeepsTheTextBeforeTheFirstSeparator) {
    struct Case {
        const char* name;
        const char* brand;
    };
    const Case cases[] = {
        {"Notes: Journal & Diary", "Notes"},
        {"Fit - Workout Plan", "Fit"},
        {"Sleep Sounds!", "Sleep Sounds"},
        {": Tools", ""},
        {"Calm \u2014 Sleep", "Calm"},
        {"Zen \u2013 Focus: Timer", "Zen"},
        {"Tidy | Clean", "Tidy"},
        {"Tidy|Clean", "Tidy|Clean"},
        {"Half-Life", "Half-Life"},
        {"  Café ☕ ", "Café"},
        {"Timer 2", "Timer 2"},
        {"Clock Ⅻ", "Clock Ⅻ"},
        {"Level ²", "Level ²"},
        {"Bad\x80", "Bad"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(brand_from_app_name(c.name), c.brand) << c.name;
}

TEST_F(BrandSearchTest, UsablePhraseWordsSkipDigitsShortAndGenericWords) {
    const std::unordered_set<std::string> none;
    const std::unordered_set<std::string> excluded = {"note"};
    EXPECT_FALSE(is_usable_phrase_word("12", none));
    EXPECT_FALSE(is_usable_phrase_word("a", none));
    EXPECT_FALSE(is_usable_phrase_word("app", none));
    EXPECT_FALSE(is_usable_phrase_word("notes", excluded));
    EXPECT_TRUE(is_usable_phrase_word("notes", none));
    EXPECT_TRUE(is_usable_phrase_word("x1", none));
    EXPECT_TRUE(is_usable_phrase_word("日本", none));
}

}  // namespace
}  // namespace vorlaquin::rules
