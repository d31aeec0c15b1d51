#include <gtest/gtest.h>

#include "storage_fixture.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/settings.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;

TEST(ValidateCountry, NormalizesOrRefusesWithTheInputAsGiven) {
    struct Case {
        std::string input;
        std::string expected;  // empty: refused
    };
    const Case cases[] = {
        {" US ", "us"}, {"de", "de"}, {"Gb", "gb"},  {"\tfr\n", "fr"}, {"usa", ""}, {"u", ""},
        {"", ""},       {"1a", ""},   {" usa ", ""}, {"\xc3\xa9", ""}, {"a-", ""},  {"ÉÉ", ""},
    };
    for (const auto& c : cases) {
        auto got = validate_country(c.input);
        if (c.expected.empty()) {
            ASSERT_FALSE(got) << c.input;
            EXPECT_EQ(got.error().message(),
                      "invalid input: invalid country code '" + c.input + "'");
        } else {
            ASSERT_TRUE(got) << c.input;
            EXPECT_EQ(*got, c.expected);
        }
    }
}

TEST(DateTimeMs, EdgesAndRoundTrip) {
    EXPECT_EQ(format_rfc3339_ms(datetime_from_ms(0)), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(format_rfc3339_ms(datetime_from_ms(-1)), "1969-12-31T23:59:59.999Z");
    EXPECT_EQ(datetime_from_ms(INT64_MAX), datetime_from_ms(0));
    EXPECT_EQ(datetime_from_ms(INT64_MIN), datetime_from_ms(0));
    EXPECT_EQ(datetime_to_ms(at_ms(-500)), -500);
    for (std::int64_t ms : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{1'709'596'800'123},
                            std::int64_t{-62'135'596'800'000}, std::int64_t{253'402'300'799'999}}) {
        EXPECT_EQ(datetime_to_ms(datetime_from_ms(ms)), ms) << ms;
    }
}

TEST(Day, FormatsWithBaseCodec) {
    using namespace std::chrono;
    EXPECT_EQ(format_day(Day{year{2024} / March / 5}), "2024-03-05");
}

TEST(StorageErrorDisplay, EveryVariantHasItsText) {
    StorageError::Database missing{.failure = DbFailure::no_row};
    const std::pair<StorageError, std::string> cases[] = {
        {StorageError::sqlite(19, "UNIQUE constraint failed: t.x"),
         "database error: UNIQUE constraint failed: t.x"},
        {StorageError::access(missing), "database error: Query returned no rows"},
        {StorageError::json("unexpected end at line 1 column 2"),
         "json error: unexpected end at line 1 column 2"},
        {StorageError::io("Permission denied"), "io error: Permission denied"},
        {StorageError::not_found("project", 7), "project 7 not found"},
        {StorageError::conflict("job 7 is cancelled"), "conflict: job 7 is cancelled"},
        {StorageError::invalid_input("bad user_version -1"), "invalid input: bad user_version -1"},
        {StorageError::schema_too_new(33, 32),
         "database schema version 33 is newer than this app supports (32)"},
        {StorageError::lock_poisoned(), "database lock poisoned"},
        {StorageError::background("board read thread panicked"),
         "background task failed: board read thread panicked"},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(error.message(), text);
    // The variants keep their fixed order.
    EXPECT_EQ(StorageError::background("x").value.index(), 8u);
    EXPECT_EQ(StorageError::json("x").value.index(), 1u);
}

TEST(TrimmedSettingKey, TrimsUnicodeSpaceAndRefusesBlank) {
    EXPECT_EQ(*trimmed_setting_key("\u00a0 checks.auto_hour\t"), "checks.auto_hour");
    for (const char* blank : {"", "   ", "\u2003"}) {
        auto got = trimmed_setting_key(blank);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error().message(), "invalid input: setting key must not be empty");
    }
}

TEST(NewProjectRow, CopiesTheFourValuesUnchanged) {
    auto p = new_project_row(Store::google, ProjectKind::competitor, "  Name ", "US ");
    NewProject expected;
    expected.store = Store::google;
    expected.kind = ProjectKind::competitor;
    expected.name = "  Name ";
    expected.main_country = "US ";
    EXPECT_EQ(p, expected);
}

TEST(EnumCodec, WordsRoundTripAndUnknownWordsAreRefused) {
    EXPECT_EQ(enum_text(PopularitySource::google_ads_planner), "google_ads_planner");
    EXPECT_EQ(enum_from_text<TermSource>("import"), TermSource::import);
    EXPECT_EQ(enum_from_text<ImportState>("Done"), std::nullopt);
    EXPECT_EQ(enum_from_text<ImportFormat>("csv"), ImportFormat::csv);
}

}  // namespace
}  // namespace vorlaquin::storage
