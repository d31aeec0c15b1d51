// The batch insert of keywords and the don't-target list it applies to AI proposals.
#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/projects/keywords.hpp"
#include "vorlaquin/engine/projects/project_services.hpp"
#include "vorlaquin/storage/keyword_avoid.hpp"

namespace vorlaquin::engine {
namespace {

using InsertTexts = std::vector<std::string>;

class KeywordInsertTest : public testing::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        project_ = add_project("Snap", "501");
    }
    void avoid(const std::string& phrase) {
        db([&](storage::Connection& conn) {
            return storage::upsert_avoid_phrase(conn, project_, phrase, std::nullopt, clock_->now());
        });
    }
    InsertTexts labels() {
        InsertTexts out;
        const auto rows = load_project_keywords(*engine_, project_);
        for (const auto& row : *rows) out.push_back(row.label);
        return out;
    }
    std::int64_t project_ = 0;
};

TEST_F(KeywordInsertTest, LabelsAreNormalizedAndAddedOnceBlankOnesSkipped) {
    const auto ids = insert_keywords(*engine_, project_,
                                     {{"  Photo  Editor ", storage::Section::listing,
                                       storage::KeywordSource::manual},
                                      {"photo editor", storage::Section::idea,
                                       storage::KeywordSource::ai},
                                      {" \t ", storage::Section::idea, storage::KeywordSource::manual},
                                      {"Collage", storage::Section::idea,
                                       storage::KeywordSource::import}});
    ASSERT_TRUE(ids) << ids.error().message;
    EXPECT_EQ(ids->size(), 2U);
    EXPECT_EQ(labels(), (InsertTexts{"photo editor", "collage"}));
    const auto rows = *load_project_keywords(*engine_, project_);
    EXPECT_EQ(rows[0].id, (*ids)[0]);
    EXPECT_EQ(rows[0].section, storage::Section::listing);
    EXPECT_FALSE(rows[0].hidden);
    EXPECT_FALSE(rows[0].english_only);

    const auto none = insert_keywords(*engine_, project_,
                                      {{"PHOTO EDITOR", storage::Section::idea,
                                        storage::KeywordSource::manual}});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST_F(KeywordInsertTest, AnAiPluralOfAnAvoidedPhraseIsSkippedButTheOwnersIsAdded) {
    avoid("Photo Filter");
    auto ids = insert_keywords(*engine_, project_,
                               {{"photo filters", storage::Section::idea, storage::KeywordSource::ai},
                                {"retouch", storage::Section::idea, storage::KeywordSource::ai}});
    ASSERT_TRUE(ids);
    EXPECT_EQ(labels(), (InsertTexts{"retouch"}));
    ids = insert_keywords(*engine_, project_,
                          {{"photo filters", storage::Section::idea, storage::KeywordSource::manual}});
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->size(), 1U);
    EXPECT_EQ(labels(), (InsertTexts{"retouch", "photo filters"}));
}

TEST_F(KeywordInsertTest, AFailingInsertLeavesNothingOfTheBatch) {
    const std::string too_long(201, 'x');
    const auto failed = insert_keywords(
        *engine_, project_,
        {{"first", storage::Section::idea, storage::KeywordSource::manual},
         {too_long, storage::Section::idea, storage::KeywordSource::manual}});
    ASSERT_FALSE(failed);
    EXPECT_TRUE(labels().empty());
}

TEST(DropAvoidedPhrases, KeepsOrderAndMatchesByTokens) {
    EXPECT_EQ(drop_avoided_phrases({"b", "", "a"}, {}), (InsertTexts{"b", "", "a"}));
    EXPECT_EQ(drop_avoided_phrases({"Sleep Sounds", "white noise", "rain", "sleep sound"},
                                   {"sleep sound", "rain storm"}),
              (InsertTexts{"white noise", "rain"}));
    EXPECT_EQ(drop_avoided_phrases({"", "x"}, {"  "}), (InsertTexts{"x"}));
    EXPECT_EQ(drop_avoided_phrases({"", "x"}, {"y"}), (InsertTexts{"", "x"}));
}

}  // namespace
}  // namespace vorlaquin::engine
