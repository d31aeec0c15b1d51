#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/checks/missing_phrases.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace vorlaquin::engine {
namespace {

class MissingPhrasesTest : public testing::EngineFixture {
  protected:
    struct MissingKeyword {
        const char* label;
        std::vector<std::string> with_phrase;  // markets that already have a phrase
        bool hidden = false;
        bool english_only = false;
    };

    // A project in us, gb and de (in that order) with the keywords; gives the project and the ids.
    std::pair<storage::ProjectRow, std::vector<std::int64_t>> setup(
        const std::vector<MissingKeyword>& keywords) {
        std::vector<std::int64_t> ids;
        auto project = db([&](storage::Connection& conn) -> storage::StorageResult<storage::ProjectRow> {
            auto row = storage::new_project_row(Store::apple, storage::ProjectKind::mine, "M", "us");
            row.store_app_id = "1";
            auto p = VQ_TRY(storage::insert_project(conn, row, clock_->now()));
            VQ_TRY(storage::replace_project_markets(conn, p.id, {"us", "gb", "de"}));
            for (const auto& k : keywords) {
                const auto id = VQ_TRY(storage::insert_keyword(conn, p.id, k.label,
                                                               storage::KeywordSource::manual,
                                                               storage::Section::idea, clock_->now()))
                                    .id;
                ids.push_back(id);
                for (const auto& m : k.with_phrase) {
                    VQ_TRY(storage::upsert_term(conn, id, m, k.label, storage::TermSource::manual,
                                                clock_->now()));
                }
                if (k.hidden) VQ_TRY(storage::set_keyword_hidden(conn, id, true, clock_->now()));
                if (k.english_only) {
                    VQ_TRY(storage::set_keyword_english_only(conn, id, true, clock_->now()));
                }
            }
            return p;
        });
        return {project, ids};
    }
};

TEST_F(MissingPhrasesTest, GroupsKeywordsMissingTheSameMarkets) {
    const auto [project, ids] = setup({
        {"a", {"de"}},              // missing us, gb
        {"b", {"de"}},              // missing us, gb
        {"c", {"gb", "de"}},        // missing us only: a prefix, so first
        {"d", {}, true},            // hidden: never filled
        {"e", {"us", "gb", "de"}},  // nothing missing
    });
    auto groups = missing_phrase_groups(*engine_, project, std::nullopt);
    ASSERT_TRUE(groups) << groups.error().message;
    EXPECT_EQ(*groups, (std::vector<MissingPhraseGroup>{{{"us"}, {ids[2]}},
                                                        {{"us", "gb"}, {ids[0], ids[1]}}}));

    groups = missing_phrase_groups(*engine_, project, std::vector<std::string>{"gb"});
    ASSERT_TRUE(groups);
    EXPECT_EQ(*groups, (std::vector<MissingPhraseGroup>{{{"gb"}, {ids[0], ids[1]}}}));
}

TEST_F(MissingPhrasesTest, EnglishOnlyKeywordsOnlyWhereTheStoreSearchesInEnglish) {
    const auto [project, ids] = setup({{"x", {}, false, true}});
    std::vector<std::string> english;
    for (const char* m : {"us", "gb", "de"}) {
        const auto* market = rules::find_market(Store::apple, m);
        ASSERT_NE(market, nullptr);
        const bool en = market->englishSearch ||
                        (market->keywordLocale && market->keywordLocale->rfind("en", 0) == 0);
        if (en) english.push_back(m);
    }
    auto groups = missing_phrase_groups(*engine_, project, std::nullopt);
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), 1U);
    EXPECT_EQ((*groups)[0].countries, english);
    EXPECT_EQ(std::find(english.begin(), english.end(), "de"), english.end());
}

}  // namespace
}  // namespace vorlaquin::engine
