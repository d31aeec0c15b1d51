#include "vorlaquin/rules/listing_copy.hpp"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {

// Readable failure output for finding lists.
void PrintTo(const CopyFinding& f, std::ostream* os) {
    *os << "{" << listing_field_wire_name(f.field) << ", " << listing_check_level_name(f.level)
        << ", " << listing_check_kind_name(f.kind) << ", [";
    for (const auto& w : f.words) *os << w << ";";
    *os << "], count " << (f.count ? std::to_string(*f.count) : "none") << ", other "
        << (f.other ? listing_field_wire_name(*f.other) : "none") << "}";
}

namespace {

using F = ListingField;
using K = ListingCheckKind;
using L = ListingCheckLevel;
using V = std::vector<std::string>;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ListingCopyTest : public ::testing::Test {
  protected:
    void SetUp() override { set_generic_words(V{"app"}); }

    static std::vector<CopyFinding> of_kind(const std::vector<CopyFinding>& all, K kind) {
        std::vector<CopyFinding> out;
        for (const auto& f : all) {
            if (f.kind == kind) out.push_back(f);
        }
        return out;
    }
};

std::string repeat(std::size_t n, std::string_view unit = "a") {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += unit;
    return s;
}

CopyFinding make(F field, L level, K kind, V words = {}, std::optional<std::uint32_t> count = {},
                 std::optional<F> other = {}) {
    return CopyFinding{field, level, kind, std::move(words), count, other};
}

struct LimitCase {
    Store store;
    ListingField field;
    std::size_t limit;
};

class FieldLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(FieldLimitTest, AtLimitPassesOverLimitIsAnError) {
    const auto& c = GetParam();
    const CopyContext context{.store = c.store};
    Listing listing{.locale = "xx"};
    // Multi-byte characters: limits count characters, not bytes.
    listing_field_text(listing, c.field) = repeat(c.limit, "é");
    for (const auto& f : check_listing_copy(listing, context)) EXPECT_NE(f.kind, K::over_limit);

    listing_field_text(listing, c.field) = repeat(c.limit + 1, "é");
    std::vector<CopyFinding> over;
    for (const auto& f : check_listing_copy(listing, context)) {
        if (f.kind == K::over_limit) over.push_back(f);
    }
    EXPECT_THAT(over, ElementsAre(make(c.field, L::error, K::over_limit, {},
                                       static_cast<std::uint32_t>(c.limit + 1))));
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldLimitTest,
                         ::testing::Values(LimitCase{Store::apple, F::title, 30},
                                           LimitCase{Store::apple, F::subtitle, 30},
                                           LimitCase{Store::apple, F::keywords, 100},
                                           LimitCase{Store::google, F::short_description, 80},
                                           LimitCase{Store::google, F::description, 4000},
                                           LimitCase{Store::apple, F::promotional_text, 170},
                                           LimitCase{Store::google, F::title, 30}),
                         [](const auto& info) {
                             return std::string(store_wire_name(info.param.store)) + "_" +
                                    std::string(listing_field_wire_name(info.param.field));
                         });

TEST_F(ListingCopyTest, SortsByFieldThenLevelKeepingStepOrder) {
    const Listing listing{.locale = "en-US",
                          .title = "Photo Editor",
                          .subtitle = "Photo filters for every photo lover",
                          .keywords = "app,best,camera",
                          .description = "Edit your pictures."};
    const CopyContext context{.keyword_filler_words = {"best"}, .store = Store::apple};
    EXPECT_THAT(
        check_listing_copy(listing, context),
        ElementsAre(make(F::title, L::suggestion, K::short_field, {}, 12),
                    make(F::subtitle, L::error, K::over_limit, {}, 35),
                    make(F::subtitle, L::warning, K::repeated_word, {"photo"}, {}, F::title),
                    make(F::keywords, L::warning, K::keyword_room, {}, 85),
                    make(F::keywords, L::warning, K::wasted_word, {"app", "best"}),
                    make(F::description, L::suggestion, K::no_call_to_action)));
}

TEST_F(ListingCopyTest, WastedKeywordWordsAreGenericOrFiller) {
    const Listing listing{.locale = "en", .keywords = "app,best,photo,Apps,bests"};
    const CopyContext context{.keyword_filler_words = {"Best"}, .store = Store::apple};
    EXPECT_THAT(of_kind(check_listing_copy(listing, context), K::wasted_word),
                ElementsAre(make(F::keywords, L::warning, K::wasted_word,
                                 {"app", "best", "apps", "bests"})));
    // Google Play has no keyword field to waste.
    const CopyContext google{.keyword_filler_words = {"best"}, .store = Store::google};
    EXPECT_THAT(of_kind(check_listing_copy(listing, google), K::wasted_word), IsEmpty());
}

TEST_F(ListingCopyTest, KeywordRoom) {
    CopyContext context{.min_keyword_room = 15, .store = Store::apple};
    Listing listing{.locale = "en", .keywords = repeat(85)};
    EXPECT_THAT(of_kind(check_listing_copy(listing, context), K::keyword_room),
                ElementsAre(make(F::keywords, L::warning, K::keyword_room, {}, 15)));
    listing.keywords = repeat(86);
    EXPECT_THAT(of_kind(check_listing_copy(listing, context), K::keyword_room), IsEmpty());
    context.min_keyword_room = 0;
    listing.keywords = repeat(99);
    EXPECT_THAT(of_kind(check_listing_copy(listing, context), K::keyword_room),
                ElementsAre(make(F::keywords, L::warning, K::keyword_room, {}, 1)));
    listing.keywords = repeat(120);
    const auto findings = check_listing_copy(listing, context);
    EXPECT_THAT(of_kind(findings, K::keyword_room), IsEmpty());
    EXPECT_THAT(of_kind(findings, K::over_limit),
                ElementsAre(make(F::keywords, L::error, K::over_limit, {}, 120)));
    listing.keywords = "   ";
    EXPECT_THAT(of_kind(check_listing_copy(listing, context), K::keyword_room), IsEmpty());
}

TEST_F(ListingCopyTest, ShortFields) {
    const CopyContext google{.store = Store::google};
    EXPECT_THAT(check_listing_copy({.locale = "en", .title = repeat(14)}, google),
                ElementsAre(make(F::title, L::suggestion, K::short_field, {}, 14)));
    EXPECT_THAT(check_listing_copy({.locale = "ja", .title = "写真加工アプ"}, google), IsEmpty());
    EXPECT_THAT(
        check_listing_copy({.locale = "en", .short_description = "  Edit photos  "}, google),
        ElementsAre(make(F::short_description, L::suggestion, K::short_field, {}, 11)));
    const CopyContext apple{.store = Store::apple};
    EXPECT_THAT(check_listing_copy({.locale = "en", .subtitle = "    "}, apple), IsEmpty());
    EXPECT_THAT(check_listing_copy({.locale = "en-US", .title = "Photo Editor Pro"}, apple),
                IsEmpty());
}

struct CallToActionCase {
    const char* locale;
    const char* description;
    bool finding;
};

class CallToActionTest : public ::testing::TestWithParam<CallToActionCase> {};

TEST_P(CallToActionTest, LooksForTheLanguageStems) {
    set_generic_words(V{"app"});
    const auto& c = GetParam();
    const Listing listing{.locale = c.locale, .description = c.description};
    const auto findings = check_listing_copy(listing, {.store = Store::google});
    const bool found = std::ranges::any_of(
        findings, [](const CopyFinding& f) { return f.kind == K::no_call_to_action; });
    EXPECT_EQ(found, c.finding) << c.locale << ": " << c.description;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CallToActionTest,
    ::testing::Values(
        CallToActionCase{"de-DE", "Bearbeite deine Fotos. Jetzt herunterladen!", false},
        CallToActionCase{"de-DE", "Bearbeite deine Fotos im Handumdrehen.", true},
        CallToActionCase{"de_AT", "Fotos. Herunterladen!", false},
        CallToActionCase{"gsw-CH", "Fotos bearbeiten.", false},
        CallToActionCase{"da", "Kom i gang i dag", false},
        CallToActionCase{"da", "Kom nu i gang", true},
        CallToActionCase{"en-GB", "Signup today", true},
        CallToActionCase{"en-GB", "Sign up today", false},
        CallToActionCase{"en", "Downloads are free", false},
        CallToActionCase{"fr-FR", "Téléchargez maintenant", false},
        CallToActionCase{"nb", "Last ned i dag", false}, CallToActionCase{"no", "Prøv nå", false},
        CallToActionCase{"", "Nothing to see", false}, CallToActionCase{"en", "   ", false}));

TEST_F(ListingCopyTest, HookJudgesTheFirst170CharactersOfTheFirstLine) {
    const CopyContext context{.tracked_phrases = {"photo editor"}, .store = Store::google};
    const std::string long_line = repeat(170, "x") + " photo editor " + repeat(116, "y");
    const Listing late{.locale = "en", .description = "\n  \r\n" + long_line + "\nphoto editor"};
    EXPECT_THAT(of_kind(check_listing_copy(late, context), K::no_hook),
                ElementsAre(make(F::description, L::suggestion, K::no_hook)));
    const Listing early{.locale = "en", .description = "The photo editor.\r\nDownload now"};
    EXPECT_THAT(of_kind(check_listing_copy(early, context), K::no_hook), IsEmpty());
    const CopyContext untracked{.store = Store::google};
    EXPECT_THAT(of_kind(check_listing_copy(late, untracked), K::no_hook), IsEmpty());
}

TEST_F(ListingCopyTest, FieldsWithoutATrackedPhrase) {
    const CopyContext context{.tracked_phrases = {"photo", "edit"}, .store = Store::apple};
    const Listing covered{.locale = "en", .title = "Photo Editor", .subtitle = "Edit photos fast"};
    EXPECT_THAT(of_kind(check_listing_copy(covered, context), K::no_tracked_phrase), IsEmpty());

    const Listing missing{
        .locale = "en", .title = "Photo Editor", .subtitle = "Make it pretty", .keywords = "photo"};
    EXPECT_THAT(of_kind(check_listing_copy(missing, context), K::no_tracked_phrase),
                ElementsAre(make(F::subtitle, L::warning, K::no_tracked_phrase),
                            make(F::keywords, L::warning, K::no_tracked_phrase)));

    // Google Play checks every field against all terms.
    const CopyContext google{.tracked_phrases = {"photo", "edit"}, .store = Store::google};
    const Listing play{.locale = "en",
                       .title = "Photo Editor",
                       .short_description = "Filters",
                       .description = "edit"};
    EXPECT_THAT(of_kind(check_listing_copy(play, google), K::no_tracked_phrase),
                ElementsAre(make(F::short_description, L::warning, K::no_tracked_phrase)));
}

TEST_F(ListingCopyTest, StoreRuleFindingsAndTheirLevels) {
    const Listing apple{.locale = "en",
                        .title = "iPhone Cleaner",
                        .subtitle = "On the App Store",
                        .keywords = "photo, editor,,cam"};
    EXPECT_THAT(check_listing_copy(apple, {.store = Store::apple}),
                ElementsAre(make(F::title, L::warning, K::platform_name, {"iphone"}),
                            make(F::title, L::suggestion, K::short_field, {}, 14),
                            make(F::subtitle, L::error, K::platform_name, {"app store"}),
                            make(F::keywords, L::warning, K::space_after_comma),
                            make(F::keywords, L::warning, K::empty_keyword_entry),
                            make(F::keywords, L::warning, K::keyword_room, {}, 82)));

    const Listing google{.locale = "en",
                         .title = "Best Cleaner Tool Fast Fast",
                         .subtitle = "unused",
                         .short_description = "Cleans junk files, frees space, clean cache"};
    EXPECT_THAT(check_listing_copy(google, {.store = Store::google}),
                ElementsAre(make(F::title, L::error, K::promotional_claim, {"best"}),
                            make(F::title, L::warning, K::repeated_word, {"fast"}, {}, F::title),
                            make(F::short_description, L::suggestion, K::plural_duplicate,
                                 {"clean", "cleans"}, {}, F::short_description)));
}

TEST_F(ListingCopyTest, CompetitorBrandsAreReported) {
    const CopyContext context{.competitor_brands = {"Canva"}, .store = Store::apple};
    const Listing listing{.locale = "en", .title = "Designer like Canva"};
    EXPECT_THAT(of_kind(check_listing_copy(listing, context), K::competitor_brand),
                ElementsAre(make(F::title, L::warning, K::competitor_brand, {"Canva"})));
}

TEST_F(ListingCopyTest, EmptyListingHasNoFindings) {
    const CopyContext context{.tracked_phrases = {"photo"}, .store = Store::apple};
    EXPECT_THAT(check_listing_copy({}, context), IsEmpty());
}

TEST(ListingCheckTest, WireNamesAndJsonFieldOrder) {
    for (int i = 0; i <= static_cast<int>(K::promotional_claim); ++i) {
        const auto kind = static_cast<K>(i);
        EXPECT_EQ(parse_listing_check_kind(listing_check_kind_name(kind)), kind);
    }
    EXPECT_EQ(listing_check_kind_name(K::no_call_to_action), "no_call_to_action");
    EXPECT_EQ(parse_listing_check_level("suggestion"), L::suggestion);
    EXPECT_EQ(parse_listing_check_level("Error"), std::nullopt);

    const auto check =
        with_message(make(F::subtitle, L::warning, K::repeated_word, {"photo"}, {}, F::title),
                     "\"photo\" is already in the title.");
    const nlohmann::ordered_json json = check;
    EXPECT_EQ(json.dump(),
              R"({"field":"subtitle","level":"warning","kind":"repeated_word","words":["photo"],)"
              R"("count":null,"other":"title","message":"\"photo\" is already in the title."})");
}

TEST(LocaleLanguageTest, PartBeforeSeparatorLowerCased) {
    EXPECT_EQ(locale_language_code("en-US"), "en");
    EXPECT_EQ(locale_language_code("pt_BR"), "pt");
    EXPECT_EQ(locale_language_code("zh-Hans"), "zh");
    EXPECT_EQ(locale_language_code("DE"), "de");
    EXPECT_EQ(locale_language_code(" en"), " en");
    EXPECT_EQ(locale_language_code(""), "");
}

TEST(LocalesMatchTest, SameLanguageUnlessBothNameARegion) {
    struct Case {
        const char* a;
        const char* b;
        bool match;
    };
    const Case cases[] = {
        {"en-US", "en-us", true},  {"en", "en-US", true},     {"en-GB", "en", true},
        {"EN", "en_gb", true},     {"en-GB", "en-US", false}, {"pt_BR", "pt-PT", false},
        {"en-US", "en_US", false}, {"de", "en", false},       {"fr-FR", "en", false},
        {"", "", true},            {"", "en", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(locales_match(c.a, c.b), c.match) << c.a << " / " << c.b;
        EXPECT_EQ(locales_match(c.b, c.a), c.match) << c.b << " / " << c.a;
    }
}

}  // namespace
}  // namespace vorlaquin::rules
