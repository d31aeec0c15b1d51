#include <gtest/gtest.h>

#include "action_fixtures.hpp"

namespace vorlaquin::rules {
namespace {

using namespace testing;
using Kind = ListingCheckKind;
using Level = ListingCheckLevel;

CopyFinding finding(ListingField field, Level level, Kind kind, std::vector<std::string> words = {},
                    std::optional<std::uint32_t> count = std::nullopt,
                    std::optional<ListingField> other = std::nullopt) {
    return {field, level, kind, std::move(words), count, other};
}

TEST(ListingTextError, OneActionPerGroupOfEqualErrors) {
    RuleInputs in = inputs();
    ListingFindings en{"en-US", {}, true};
    en.findings = {finding(ListingField::keywords, Level::error, Kind::wasted_word, {"app"}),
                   finding(ListingField::title, Level::error, Kind::over_limit, {}, 34),
                   finding(ListingField::keywords, Level::error, Kind::wasted_word, {"app"}),
                   finding(ListingField::keywords, Level::error, Kind::wasted_word, {"free"}),
                   finding(ListingField::keywords, Level::warning, Kind::keyword_room, {}, 20)};
    in.listing_findings = {en};
    const auto actions = detect_listing_text_errors(in);
    ASSERT_EQ(actions.size(), 2U);
    const NextAction& a = actions[0];
    EXPECT_EQ(a.title, "Remove wasted words from the keyword field in en-US");
    EXPECT_EQ(a.why,
              "\"app\" takes room for nothing: the store matches or skips it anyway. There are 2 "
              "more like it.");
    EXPECT_EQ(
        a.evidence,
        (Evidence{{"Language", "en-US"}, {"Field", "keyword field"}, {"Words", "app, free"}}));
    EXPECT_EQ(a.key, (ActionKey{"en-us", "keywords|wasted_word"}));
    EXPECT_EQ(a.locale, "en-US");
    EXPECT_EQ(a.target, ActionTarget{StudioTarget{}});
    EXPECT_EQ(a.metric, count_metric("Findings", 3));
    EXPECT_DOUBLE_EQ(a.value, 1.0);
    EXPECT_EQ(actions[1].title, "Shorten the name in en-US");
    EXPECT_EQ(actions[1].why, "34 characters, 4 over the limit of 30.");

    EXPECT_EQ(metric_for_rule("listing_text_error", in, a.key), count_metric("Findings", 3));
    EXPECT_EQ(metric_for_rule("listing_text_error", in, {"", "keywords|wasted_word"}),
              count_metric("Findings", 3));
    EXPECT_EQ(metric_for_rule("listing_text_error", in, {"fr-fr", "keywords|wasted_word"}),
              std::nullopt);
}

TEST(ListingTextWarning, MergesOneWarningAcrossLocales) {
    RuleInputs in = inputs();
    const CopyFinding brand =
        finding(ListingField::subtitle, Level::warning, Kind::competitor_brand, {"Calm"});
    in.listing_findings = {{"de-DE", {brand}, false}, {"en-US", {brand}, true}};
    const auto actions = detect_listing_text_warnings(in);
    ASSERT_EQ(actions.size(), 1U);
    const NextAction& a = actions[0];
    EXPECT_EQ(a.title, "Take other apps' names out of the subtitle in 2 languages");
    EXPECT_EQ(
        a.why,
        "\"Calm\" is another app's name; stores refuse listings that use it. The same is in 2 "
        "languages.");
    EXPECT_EQ(a.evidence,
              (Evidence{{"Languages", "en-US, de-DE"}, {"Field", "subtitle"}, {"Words", "Calm"}}));
    EXPECT_EQ(a.key, (ActionKey{"", "subtitle|competitor_brand"}));
    EXPECT_EQ(a.locale, "en-US");
    EXPECT_DOUBLE_EQ(a.value, 0.5);
    EXPECT_EQ(metric_for_rule("listing_text_warning", in, a.key), count_metric("Findings", 2));

    std::vector<ListingFindings> many;
    for (int i = 0; i < 12; ++i) many.push_back({"l" + std::to_string(i), {brand}, false});
    in.listing_findings = many;
    const NextAction twelve = detect_listing_text_warnings(in).at(0);
    EXPECT_EQ(twelve.evidence[0].value, "l0, l1, l2, l3, l4, l5, l6, l7 and 4 more");
    EXPECT_DOUBLE_EQ(twelve.value, 0.25);
    EXPECT_LE(action_impact(twelve, find_action_rule("listing_text_warning")->capped), 50);
}

TEST(ListingTextWarning, CountsMoreLikeItInOneLocale) {
    RuleInputs in = inputs(Store::google);
    const auto wasted = [](const char* w) {
        return finding(ListingField::keywords, Level::warning, Kind::wasted_word, {w});
    };
    in.listing_findings = {{"fr-FR", {wasted("a"), wasted("b"), wasted("a")}, false}};
    const NextAction a = detect_listing_text_warnings(in).at(0);
    EXPECT_EQ(a.title, "Remove wasted words from the keyword field in fr-FR");
    EXPECT_TRUE(a.why.ends_with(" There are 2 more like it.")) << a.why;
    EXPECT_EQ(a.evidence[0], (ActionEvidence{"Language", "fr-FR"}));
    EXPECT_EQ(a.evidence[2], (ActionEvidence{"Words", "a, b"}));
    EXPECT_EQ(a.metric, count_metric("Findings", 3));
    in.listing_findings[0].findings.pop_back();
    EXPECT_TRUE(detect_listing_text_warnings(in).at(0).why.ends_with(" There is 1 more like it."));
    in.listing_findings[0].findings[0].level = Level::suggestion;
    in.listing_findings[0].findings[1].level = Level::error;
    EXPECT_TRUE(detect_listing_text_warnings(in).empty());
}

TEST(FindingMessage, SentencesByKind) {
    struct Case {
        Store store;
        CopyFinding finding;
        const char* message;
    };
    const Case cases[] = {
        {Store::google,
         finding(ListingField::description, Level::error, Kind::over_limit, {}, 4210),
         "4210 characters, 210 over the limit of 4000."},
        {Store::apple,
         finding(ListingField::short_description, Level::warning, Kind::short_field, {}, 20),
         "Only 20 of 80 characters (under 40); there is room for another phrase."},
        {Store::apple, finding(ListingField::subtitle, Level::warning, Kind::short_field, {}, 9),
         "Only 9 of 30 characters (under 15); there is room for another phrase."},
        {Store::apple, finding(ListingField::keywords, Level::warning, Kind::keyword_room, {}, 30),
         "30 of 100 characters unused; add more words people search."},
        {Store::apple,
         finding(ListingField::subtitle, Level::warning, Kind::repeated_word, {"sleep", "rain"},
                 std::nullopt, ListingField::subtitle),
         "\"sleep\" and \"rain\" are used more than once in the subtitle; once is enough."},
        {Store::apple,
         finding(ListingField::keywords, Level::warning, Kind::repeated_word, {"sleep"},
                 std::nullopt, ListingField::title),
         "\"sleep\" is already in the name; the store counts a word once, so the repeat only takes "
         "room."},
        {Store::apple,
         finding(ListingField::keywords, Level::warning, Kind::plural_duplicate,
                 {"sound", "sounds"}),
         "\"sound\" and \"sounds\" (in the keyword field) are one word to the store; keep one "
         "form."},
        {Store::apple,
         finding(ListingField::keywords, Level::warning, Kind::competitor_brand,
                 {"Calm", "Headspace", "Noisli"}),
         "\"Calm\", \"Headspace\" and \"Noisli\" are other apps' names; stores refuse listings "
         "that use them."},
        {Store::apple, finding(ListingField::title, Level::error, Kind::platform_name, {"iPhone"}),
         "\"iPhone\" in the name names a store or claims its endorsement; store review refuses "
         "that."},
        {Store::apple, finding(ListingField::title, Level::warning, Kind::platform_name, {"iPad"}),
         "\"iPad\" in the name names a platform; store review sometimes questions that."},
        {Store::google, finding(ListingField::title, Level::error, Kind::promotional_claim, {"#1"}),
         "\"#1\" in the title is a ranking or price claim; Google Play refuses it."},
        {Store::google,
         finding(ListingField::short_description, Level::warning, Kind::no_tracked_phrase),
         "The short description holds none of your phrases or their words."},
    };
    for (const auto& c : cases) EXPECT_EQ(finding_message(c.store, c.finding), c.message);
    EXPECT_EQ(
        listing_text_title(Store::apple, Kind::empty_keyword_entry, ListingField::keywords, "ja"),
        "Tidy the commas in the keyword field in ja");
    EXPECT_EQ(join_at_most_eight({"1", "2", "3", "4", "5", "6", "7", "8"}),
              "1, 2, 3, 4, 5, 6, 7, 8");
}

}  // namespace
}  // namespace vorlaquin::rules
