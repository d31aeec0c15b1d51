#include <gtest/gtest.h>

#include "storage_fixture.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/storage/autocomplete.hpp"

namespace vorlaquin::storage {
namespace {

using testing::error_text;

const Day day1 = *parse_day("2024-03-01");
const Day day2 = *parse_day("2024-03-02");

class Autocomplete : public ::testing::Test {
  protected:
    std::optional<AutocompleteSignal> signal(Store store, std::string_view country,
                                             std::string_view phrase) {
        return VQ_ASSERT_OK(read_autocomplete_signal(conn(), store, country, phrase));
    }
    Connection& conn() { return db.conn(); }
    testing::MemoryDb db;
};

std::string repeat(std::string_view unit, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += unit;
    return out;
}

TEST(ValidatePhrase, TrimsAndLimitsByCharacters) {
    struct Case {
        std::string label, value, result;
    };
    const Case cases[] = {
        {"prefix", " \u00a0photo\t", "photo"},
        {"prefix", "   ", "invalid input: prefix must not be empty"},
        {"phrase", repeat("a", 200), repeat("a", 200)},
        {"phrase", repeat("\u00e9", 200), repeat("\u00e9", 200)},
        {"phrase", repeat("a", 201), "invalid input: phrase is longer than 200 characters"},
    };
    for (const auto& c : cases) {
        const auto got = validate_phrase(c.label, c.value);
        EXPECT_EQ(got ? *got : got.error().message(), c.result) << c.value;
    }
}

TEST_F(Autocomplete, ListsAreKeptPerStoreCountryAndTrimmedPrefix) {
    VQ_ASSERT_OK(save_autocomplete_list(conn(), Store::apple, " US", " pho ", day1,
                                        {"photo", "phone \"case\""}));
    VQ_ASSERT_OK(save_autocomplete_list(conn(), Store::apple, "us", "pho", day2, {"photos"}));
    VQ_ASSERT_OK(save_autocomplete_list(conn(), Store::google, "us", "pho", day1, {}));
    EXPECT_EQ(VQ_ASSERT_OK(read_autocomplete_list(conn(), Store::apple, "US", "pho")),
              (AutocompleteList{"2024-03-02", R"(["photos"])"}));
    EXPECT_EQ(VQ_ASSERT_OK(read_autocomplete_list(conn(), Store::google, "us", "pho")),
              (AutocompleteList{"2024-03-01", "[]"}));
    EXPECT_EQ(VQ_ASSERT_OK(read_autocomplete_list(conn(), Store::apple, "gb", "pho")),
              std::nullopt);
    EXPECT_EQ(VQ_ASSERT_OK(read_autocomplete_list(conn(), Store::apple, "us", " pho")),
              std::nullopt);
    EXPECT_EQ(error_text(save_autocomplete_list(conn(), Store::apple, "usa", "p", day1, {})),
              "invalid input: invalid country code 'usa'");
    EXPECT_EQ(error_text(save_autocomplete_list(conn(), Store::apple, "us", " ", day1, {})),
              "invalid input: prefix must not be empty");
    EXPECT_EQ(error_text(read_autocomplete_list(conn(), Store::apple, "u", "pho")),
              "invalid input: invalid country code 'u'");
}

TEST_F(Autocomplete, SignalsKeepOnlyTheLatestLookup) {
    using K = AutocompleteSignalKind;
    struct Step {
        AutocompleteSignal saved;
        AutocompleteSignal stored;
    };
    const Step steps[] = {
        {{day1, K::suggested, 3, 2}, {day1, K::suggested, 3, 2}},
        {{day2, K::suggested, 0, 0}, {day2, K::suggested, 1, 1}},
        {{day1, K::unsuggested, 3, 2}, {day1, K::unsuggested, std::nullopt, std::nullopt}},
        {{day2, K::extended, 4, 4}, {day2, K::extended, std::nullopt, std::nullopt}},
    };
    for (const auto& s : steps) {
        VQ_ASSERT_OK(save_autocomplete_signal(conn(), Store::google, "DE", " photo editor ",
                                              s.saved.day, s.saved));
        EXPECT_EQ(signal(Store::google, "de", "photo editor"), s.stored);
    }
    EXPECT_EQ(signal(Store::apple, "de", "photo editor"), std::nullopt);
    EXPECT_EQ(signal(Store::google, "at", "photo editor"), std::nullopt);
    EXPECT_EQ(signal(Store::google, "de", " photo editor"), std::nullopt);  // reads do not trim
    EXPECT_EQ(error_text(save_autocomplete_signal(conn(), Store::google, "de", "", day1,
                                                  {day1, K::unsuggested, {}, {}})),
              "invalid input: phrase must not be empty");
}

TEST_F(Autocomplete, UnreadableStoredSignalsFailTheRead) {
    VQ_ASSERT_OK(save_autocomplete_signal(conn(), Store::apple, "us", "a", day1,
                                          {day1, AutocompleteSignalKind::unsuggested, {}, {}}));
    VQ_ASSERT_OK(execute(conn(), "PRAGMA ignore_check_constraints = ON"));
    VQ_ASSERT_OK(execute(conn(), "UPDATE autocomplete_signals SET kind = 'maybe'"));
    EXPECT_EQ(error_text(read_autocomplete_signal(conn(), Store::apple, "us", "a")),
              "invalid input: unreadable autocomplete signal maybe");
    VQ_ASSERT_OK(execute(conn(), "UPDATE autocomplete_signals SET kind = 'extended', day = 'x'"));
    const auto bad_day = read_autocomplete_signal(conn(), Store::apple, "us", "a");
    ASSERT_FALSE(bad_day);
    EXPECT_EQ(bad_day.error().get<StorageError::Database>()->failure, DbFailure::conversion);
}

TEST_F(Autocomplete, JsonTextListColumn) {
    using List = std::vector<std::string>;
    const std::pair<std::string, std::optional<List>> cases[] = {
        {"' [ ] '", List{}},
        {R"('["a", "b"]')", List{"a", "b"}},
        {R"('["a", 1]')", std::nullopt},
        {R"('["a"] x')", std::nullopt},
        {R"('{"a": 1}')", std::nullopt},
    };
    for (const auto& [literal, expected] : cases) {
        const auto got = query_one(conn(), "SELECT " + literal, [](const Row& row) {
            return json_text_list_from_column(row, 0);
        });
        if (expected) {
            EXPECT_EQ(VQ_ASSERT_OK(got), *expected) << literal;
        } else {
            ASSERT_FALSE(got) << literal;
            const auto* failure = got.error().get<StorageError::Database>();
            ASSERT_NE(failure, nullptr) << literal;
            EXPECT_EQ(failure->failure, DbFailure::conversion) << literal;
            EXPECT_EQ(failure->column, 0);
        }
    }
}

}  // namespace
}  // namespace vorlaquin::storage
