#include <gtest/gtest.h>

#include "repo_fixture_history.hpp"
#include "vorlaquin/storage/keyword_avoid.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

class KeywordAvoid : public testing::HistoryRepoTest {
  protected:
    StorageResult<AvoidPhraseRow> add(std::string_view phrase, std::optional<std::string> note,
                                      std::int64_t ms = 1) {
        return upsert_avoid_phrase(conn(), 1, phrase, note, at_ms(ms));
    }
};

TEST_F(KeywordAvoid, PhrasesAreNormalizedAndLimited) {
    const std::string a200(200, 'a');
    // U+0130 lower-cases to two code points: 100 of them make 200 characters.
    std::string dotted;
    for (int i = 0; i < 100; ++i) dotted += "\u0130";
    const struct {
        std::string phrase;
        std::string result;  // the stored phrase, or the error text
    } cases[] = {
        {"  Photo \u00a0  EDITOR\t", "photo editor"},
        {"\u00c9T\u00c9 Cam", "\u00e9t\u00e9 cam"},
        {a200, a200},
        {a200 + "a", "invalid input: phrase is longer than 200 characters"},
        {dotted + "x", "invalid input: phrase is longer than 200 characters"},
        {" \t\u2003", "invalid input: phrase must not be empty"},
    };
    for (const auto& c : cases) {
        auto normalized = normalize_avoid_phrase(c.phrase);
        EXPECT_EQ(normalized ? *normalized : error_text(normalized), c.result) << c.phrase;
    }
    // The phrase is checked before the note.
    EXPECT_EQ(error_text(add(" ", std::string(600, 'n'))),
              "invalid input: phrase must not be empty");
}

TEST_F(KeywordAvoid, UpsertKeepsPlaceAndOnlyANewNoteReplaces) {
    const auto first = VQ_ASSERT_OK(add(" Free   Games ", std::nullopt, 5));
    EXPECT_EQ(first, (AvoidPhraseRow{"free games", std::nullopt, at_ms(5)}));
    const struct {
        std::optional<std::string> note;
        std::optional<std::string> stored;
    } steps[] = {
        {" first ", "first"},
        {std::nullopt, "first"},
        {"   ", "first"},
        {"second", "second"},
        {std::string(500, 'n'), std::string(500, 'n')},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(VQ_ASSERT_OK(add("FREE GAMES", s.note, 99)),
                  (AvoidPhraseRow{"free games", s.stored, at_ms(5)}));
    }
    EXPECT_EQ(error_text(add("free games", std::string(501, 'n'))),
              "invalid input: note is longer than 500 characters");
    EXPECT_EQ(count("SELECT COUNT(*) FROM keyword_avoid"), 1);
}

TEST_F(KeywordAvoid, DeleteMatchesTheNormalForm) {
    VQ_ASSERT_OK(add("free games", std::nullopt));
    EXPECT_TRUE(VQ_ASSERT_OK(delete_avoid_phrase(conn(), 1, "  FREE\tgames")));
    EXPECT_FALSE(VQ_ASSERT_OK(delete_avoid_phrase(conn(), 1, "free games")));
}

TEST_F(KeywordAvoid, ListsOldestThenByPhrase) {
    VQ_ASSERT_OK(add("zebra", std::nullopt, 2));
    VQ_ASSERT_OK(add("beta", std::nullopt, 3));
    VQ_ASSERT_OK(add("alpha", std::nullopt, 3));
    VQ_ASSERT_OK(upsert_avoid_phrase(conn(), 2, "other", std::nullopt, at_ms(1)));
    EXPECT_EQ(VQ_ASSERT_OK(read_avoid_phrases(conn(), 1)),
              (std::vector<std::string>{"zebra", "alpha", "beta"}));
    auto orphan = upsert_avoid_phrase(conn(), 99, "x", std::nullopt, at_ms(1));
    ASSERT_FALSE(orphan);
    EXPECT_TRUE(orphan.error().is_constraint_violation());
}

}  // namespace
}  // namespace vorlaquin::storage
