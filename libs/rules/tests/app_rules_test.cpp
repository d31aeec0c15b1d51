#include <gtest/gtest.h>

#include "action_fixtures.hpp"

namespace vorlaquin::rules {
namespace {

using namespace testing;

ChangeDrop change(std::int64_t id, const char* on, std::uint32_t fell, std::uint32_t climbed,
                  bool down = true) {
    ChangeDrop c;
    c.id = id;
    c.label = "Subtitle " + std::to_string(id);
    c.day = day(on);
    c.fell = fell;
    c.climbed = climbed;
    c.compared = 20;
    c.signal_down = down;
    c.complete = true;
    return c;
}

TEST(DropAfterChange, ClustersNearbyChangesAroundTheBiggestFall) {
    RuleInputs in = inputs();
    ChangeDrop first = change(11, "2025-03-01", 6, 1);
    first.falls = {{"rain", "us", 4, 12}, {"sleep", "de", 9, std::nullopt}};
    first.markets_down = {"us", "de"};
    first.complete = false;
    ChangeDrop second = change(12, "2025-03-05", 6, 0);
    ChangeDrop third = change(13, "2025-03-09", 3, 0);
    ChangeDrop weak = change(14, "2025-03-10", 4, 3, false);
    in.changes = {third, second, first, weak};
    const auto actions = detect_drop_after_change(in);
    ASSERT_EQ(actions.size(), 2U);
    const NextAction& a = actions[0];
    EXPECT_EQ(a.title, "Look into the rank drop after 'Subtitle 11' on 1 Mar and 1 change near it");
    EXPECT_EQ(a.why,
              "6 of 20 phrases fell after it and 1 climbed. Biggest fall: 'rain' from #4 to #12 in "
              "US. The weeks after it are not over yet.");
    EXPECT_EQ(a.evidence,
              (Evidence{{"Change", "Subtitle 11"},
                        {"Day", "2025-03-01"},
                        {"Phrases fell", "6 of 20"},
                        {"Phrases climbed", "1"},
                        {"Biggest falls",
                         "'rain' from #4 to #12 in US; 'sleep' from #9 to not ranked in DE"},
                        {"Markets down", "US, DE"},
                        {"Changes the same week", "'Subtitle 12' on 5 Mar"}}));
    EXPECT_EQ(a.key, (ActionKey{"", "change:11"}));
    EXPECT_EQ(a.target, ActionTarget{ChangesTarget{11}});
    EXPECT_DOUBLE_EQ(a.value, 0.6);
    EXPECT_DOUBLE_EQ(a.urgency, 0.9);
    EXPECT_DOUBLE_EQ(a.confidence, 0.5);
    EXPECT_EQ(actions[1].key.subject, "change:13");

    EXPECT_EQ(drop_after_change_metric(in, a.key), count_metric("Phrases fell", 6));
    EXPECT_EQ(drop_after_change_metric(in, {"", "change:14"}), count_metric("Phrases fell", 4));
    EXPECT_EQ(drop_after_change_metric(in, {"", "change:99"}), std::nullopt);
}

TEST(DropAfterChange, GroupsAreMeasuredFromTheirFirstChange) {
    const std::vector<ChangeDrop> changes = {
        change(1, "2025-03-01", 3, 0), change(2, "2025-03-06", 3, 0),
        change(3, "2025-03-09", 3, 0), change(4, "2025-02-02", 3, 0),
        change(5, "2025-03-10", 1, 0), change(6, "2025-03-11", 3, 2, false)};
    const auto groups = change_drop_groups(changes, kToday);
    ASSERT_EQ(groups.size(), 2U);
    EXPECT_EQ(groups[0].size(), 2U);
    EXPECT_EQ(groups[1].size(), 1U);
    EXPECT_EQ(groups[1][0]->id, 3);
}

ReviewInput review(std::string text, int age, std::uint8_t rating = 1,
                   std::optional<std::string> territory = std::nullopt, bool replied = false) {
    return {std::move(text), std::move(territory), days_ago(age), replied, rating};
}

TEST(NegativeReviewTheme, FindsWhatBadReviewsKeepSaying) {
    RuleInputs in = inputs();
    in.review_words = {"really"};
    in.reviews = {review("Battery drain is terrible. Really bad", 1, 1, "us"),
                  review("battery drain after update", 2, 2, "de"),
                  review("Huge BATTERY DRAIN!", 3, 1, "us"),
                  review("Crashes on start", 4, 1),
                  review("battery drain", 31, 1),
                  review("battery drain, love it otherwise", 5, 3)};
    const auto actions = detect_review_themes(in);
    ASSERT_EQ(actions.size(), 1U);
    const NextAction& a = actions[0];
    EXPECT_EQ(a.title, "Look into 'battery drain' in your bad reviews");
    EXPECT_EQ(a.why, "3 of the 4 reviews with 1 or 2 stars in the last 30 days mention it.");
    EXPECT_EQ(a.evidence, (Evidence{{"Bad reviews that mention it", "3 of 4"},
                                    {"Period", "Last 30 days"},
                                    {"Markets", "United States, Germany"}}));
    EXPECT_EQ(a.key, (ActionKey{"", "battery drain"}));
    EXPECT_EQ(a.target, ActionTarget{(ReviewsTarget{std::nullopt, "battery drain", true, false})});
    EXPECT_EQ(a.phrase, "battery drain");
    EXPECT_DOUBLE_EQ(a.value, 0.3);
    EXPECT_DOUBLE_EQ(a.urgency, 0.5 + 0.5 * 3 / 4);
    EXPECT_DOUBLE_EQ(a.confidence, 0.4);
    EXPECT_EQ(review_theme_metric(in, a.key), count_metric("Bad reviews that mention it", 3));

    in.reviews.resize(2);
    EXPECT_TRUE(detect_review_themes(in).empty());
}

TEST(ReviewThemes, BuildingBlocks) {
    EXPECT_TRUE(phrase_in_text("Sleep Sounds help", "sleep sound"));
    EXPECT_FALSE(phrase_in_text("sounds of sleep", "sleep sound"));
    EXPECT_FALSE(phrase_in_text("anything", "  "));

    ThemeCandidates candidates;
    collect_review_phrases(candidates, "Ok app, 2024 crash. Rain sounds", 3, {});
    EXPECT_FALSE(candidates.contains("ok"));
    EXPECT_FALSE(candidates.contains("2024"));
    EXPECT_FALSE(candidates.contains("app crash"));
    EXPECT_TRUE(candidates.contains("crash"));
    EXPECT_TRUE(candidates.contains("rain sounds"));
    ThemeCandidates japanese;
    collect_review_phrases(japanese, "\u96fb\u6c60", 3, {});
    EXPECT_TRUE(japanese.contains("\u96fb\u6c60"));

    EXPECT_EQ(review_words("'tis the users' \u2019best\u2019 app!"),
              (std::vector<std::string>{"tis", "the", "users", "best", "app"}));
    EXPECT_TRUE(word_sets_nested("battery drain", "drain"));
    EXPECT_FALSE(word_sets_nested("battery drain", "drain fast"));

    const std::vector<CountedTheme> counted = {
        {"battery", 3, {{"battery", 3}}},
        {"battery drain", 3, {{"Battery drain", 2}, {"battery drain", 1}}},
        {"drain", 4, {{"drain", 4}}}};
    EXPECT_EQ(drop_contained_themes(counted), (std::vector<std::pair<std::string, std::uint32_t>>{
                                                  {"Battery drain", 3}, {"drain", 4}}));
}

TEST(UnrepliedReviews, OneActionPerMarketWithTwoOrMore) {
    RuleInputs in = inputs();
    in.can_reply = true;
    in.reviews = {review("a", 10, 1, "de"),      review("b", 3, 2, "de"),  review("c", 2, 1, "fr"),
                  review("d", 2, 1, "de", true), review("e", 40, 1, "de"), review("f", 1, 4, "de")};
    const auto actions = detect_unreplied_reviews(in);
    ASSERT_EQ(actions.size(), 1U);
    const NextAction& a = actions[0];
    EXPECT_EQ(a.title, "Reply to bad reviews in Germany");
    EXPECT_EQ(
        a.why,
        "2 reviews with 1 or 2 stars from the last 30 days have no reply. A reply shows other "
        "people you listen, and the reviewer may update the rating.");
    EXPECT_EQ(a.evidence, (Evidence{{"Without a reply", "2"}, {"Oldest waiting", "10 days"}}));
    EXPECT_EQ(a.key, (ActionKey{"de", "unreplied"}));
    EXPECT_EQ(a.country, "de");
    EXPECT_EQ(a.target, ActionTarget{(ReviewsTarget{"de", std::nullopt, true, true})});
    EXPECT_DOUBLE_EQ(a.value, 0.15);
    EXPECT_DOUBLE_EQ(a.urgency, 0.5 + 10.0 / 60);
    EXPECT_DOUBLE_EQ(a.confidence, 0.9);
    EXPECT_EQ(unreplied_reviews_metric(in, {"fr", "unreplied"}),
              count_metric("Bad reviews without a reply", 1));

    in.can_reply = false;
    EXPECT_TRUE(detect_unreplied_reviews(in).empty());
    EXPECT_EQ(unreplied_reviews_metric(in, {"de", "unreplied"}),
              count_metric("Bad reviews without a reply", 2));

    RuleInputs play = inputs(Store::google);
    play.can_reply = true;
    play.reviews = in.reviews;
    const NextAction whole = detect_unreplied_reviews(play).at(0);
    EXPECT_EQ(whole.title, "Reply to bad reviews in your app");
    EXPECT_EQ(whole.key, (ActionKey{"", "unreplied"}));
    EXPECT_EQ(whole.country, std::nullopt);
    EXPECT_EQ(whole.target, ActionTarget{(ReviewsTarget{std::nullopt, std::nullopt, true, true})});
}

TEST(NoUpdate, AfterNinetyDays) {
    RuleInputs in = inputs();
    in.latest_release = LatestRelease{"2.1", days_ago(91)};
    const NextAction a = detect_no_update(in).at(0);
    EXPECT_EQ(a.title, "Release an update of your app");
    EXPECT_EQ(a.why,
              "Version 2.1 came out on 19 Dec 2024, 91 days ago. Apps that update often look cared "
              "for to people and to the store. On the App Store the name, subtitle and keywords "
              "also change only with a new version.");
    EXPECT_EQ(a.evidence,
              (Evidence{{"Last release", "2024-12-19"}, {"Days since", "91"}, {"Version", "2.1"}}));
    EXPECT_EQ(a.key, (ActionKey{"", "release"}));
    EXPECT_EQ(a.target, ActionTarget{StudioTarget{}});
    EXPECT_NEAR(a.urgency, 0.4 + 1.0 / 180, 1e-12);
    EXPECT_EQ(action_impact(a, true), 50);

    RuleInputs play = inputs(Store::google);
    play.latest_release = LatestRelease{std::nullopt, days_ago(200)};
    const NextAction p = detect_no_update(play).at(0);
    EXPECT_EQ(p.why,
              "The last update came out on 1 Sep 2024, 200 days ago. Apps that update often look "
              "cared for to people and to the store.");
    EXPECT_EQ(p.evidence.size(), 2U);
    EXPECT_DOUBLE_EQ(p.urgency, 1.0);

    in.latest_release->day = days_ago(90);
    EXPECT_TRUE(detect_no_update(in).empty());
    EXPECT_EQ(days_since_update_metric(in, {}), count_metric("Days since the last update", 90));
    in.latest_release->day = kToday + std::chrono::days(3);
    EXPECT_EQ(days_since_update_metric(in, {}), count_metric("Days since the last update", 0));
}

// 10,000 page views in each 28-day window, spread evenly; the downloads likewise.
std::vector<ConversionDay> analytics(std::uint64_t before_downloads, std::uint64_t after_downloads,
                                     int days_each = 28, int latest_age = 1) {
    const auto share = [](std::uint64_t total, int i) {
        return total / 28 + (static_cast<std::uint64_t>(i) < total % 28 ? 1U : 0U);
    };
    std::vector<ConversionDay> rows;
    const Day latest = days_ago(latest_age);
    for (int i = 0; i < days_each; ++i) {
        rows.push_back({share(10000, i), share(after_downloads, i), latest - std::chrono::days(i)});
        rows.push_back(
            {share(10000, i), share(before_downloads, i), latest - std::chrono::days(28 + i)});
    }
    return rows;
}

TEST(ConversionDrop, AFallOfAFifthOrMore) {
    RuleInputs in = inputs();
    in.conversion_days = analytics(500, 400);
    const auto actions = detect_conversion_drop(in);
    ASSERT_EQ(actions.size(), 1U);
    const NextAction& a = actions[0];
    EXPECT_EQ(a.title, "Find out why fewer store visitors download your app");
    EXPECT_EQ(a.why,
              "Downloads per 100 page views fell from 5 to 4 (23 Jan to 19 Feb vs 20 Feb to 19 "
              "Mar), on 10000 page views.");
    EXPECT_EQ(a.evidence, (Evidence{{"Before", "5.0 per 100 views (23 Jan to 19 Feb)"},
                                    {"Now", "4.0 per 100 views (20 Feb to 19 Mar)"},
                                    {"Fall", "20%"},
                                    {"Page views", "10000 then, 10000 now"}}));
    EXPECT_EQ(a.key, (ActionKey{"", "conversion"}));
    EXPECT_EQ(a.target, ActionTarget{AnalyticsTarget{}});
    EXPECT_EQ(a.metric, (ActionMetric{"Downloads per 100 page views", 4.0, "4"}));
    EXPECT_DOUBLE_EQ(a.value, 0.5);
    EXPECT_NEAR(a.urgency, 0.4, 1e-12);
    EXPECT_DOUBLE_EQ(a.confidence, 0.9);

    in.conversion_days = analytics(500, 401);
    EXPECT_TRUE(detect_conversion_drop(in).empty());
    in.conversion_days = analytics(500, 100, 22);
    EXPECT_TRUE(detect_conversion_drop(in).empty());
    in.conversion_days = analytics(500, 100, 23);
    EXPECT_EQ(detect_conversion_drop(in).size(), 1U);
    in.conversion_days = analytics(500, 100, 28, 15);
    EXPECT_TRUE(detect_conversion_drop(in).empty());
    EXPECT_EQ(conversion_metric(in, {}), std::nullopt);
}

RatingPoint reading(double rating, std::uint64_t count, int age, std::string country = "us") {
    return {rating, std::move(country), count, days_ago(age)};
}

TEST(RatingDecline, NewRatingsPullTheAverageDown) {
    RuleInputs in = inputs();
    in.ratings = {reading(4.52, 1000, 40), reading(4.47, 1025, 2), reading(4.9, 100, 1, "de")};
    const auto actions = detect_rating_decline(in);
    ASSERT_EQ(actions.size(), 1U);
    const NextAction& a = actions[0];
    EXPECT_EQ(a.title, "Find out why your rating is falling in United States");
    EXPECT_EQ(a.why,
              "It went from 4.52 to 4.47 since 8 Feb, with 25 new ratings. The new ones average "
              "about 2.5 stars.");
    EXPECT_EQ(a.evidence, (Evidence{{"Rating then", "4.52 on 2025-02-08"},
                                    {"Rating now", "4.47 on 2025-03-18"},
                                    {"New ratings", "25"},
                                    {"New ratings average", "2.5"}}));
    EXPECT_EQ(a.key, (ActionKey{"us", "rating"}));
    EXPECT_EQ(a.target, ActionTarget{(ReviewsTarget{"us", std::nullopt, true, false})});
    EXPECT_EQ(a.metric, (ActionMetric{"Rating", 4.47, "4.5"}));
    EXPECT_DOUBLE_EQ(a.value, 0.2 + 0.6 * 1025 / 1125);
    EXPECT_DOUBLE_EQ(a.confidence, 0.5);

    in.ratings[1].count = 1015;
    EXPECT_TRUE(detect_rating_decline(in).empty());

    RuleInputs play = inputs(Store::google);
    play.ratings = {reading(4.5, 1000, 45), reading(4.4, 1010, 1)};
    const NextAction p = detect_rating_decline(play).at(0);
    EXPECT_EQ(p.target, ActionTarget{(ReviewsTarget{std::nullopt, std::nullopt, true, false})});
    EXPECT_EQ(p.country, "us");
    play.ratings[1].count = 1009;
    EXPECT_TRUE(detect_rating_decline(play).empty());
    play.ratings = {reading(4.5, 1000, 29), reading(4.0, 1100, 1)};
    EXPECT_TRUE(detect_rating_decline(play).empty());
    play.ratings = {reading(4.5, 1000, 40), reading(4.0, 1100, 8)};
    EXPECT_TRUE(detect_rating_decline(play).empty());
    EXPECT_EQ(rating_metric(play, {"us", "rating"}), (ActionMetric{"Rating", 4.0, "4.0"}));
    EXPECT_EQ(rating_metric(play, {"fr", "rating"}), std::nullopt);
}

}  // namespace
}  // namespace vorlaquin::rules
