#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vorlaquin/engine/optimizer/title_rule.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine {
namespace {

using ::testing::ElementsAre;

OptimizerDoc titlerule_doc(std::string current, std::vector<std::string> brand_terms = {}) {
    OptimizerDoc doc = fresh_optimizer_doc(5, Store::apple);
    doc.state.current.title = std::move(current);
    doc.brand_terms = std::move(brand_terms);
    doc.strength = 20;
    rules::WinnabilityTables tables;
    tables.midpoint = 10;
    tables.width = 8;
    tables.winnable = 0.3;
    tables.title_min_share = 0.1;
    tables.title_min_points = 5;
    doc.winnability = tables;
    return doc;
}

ListingOption titlerule_option(std::string title, double value = 0, double gain = 0,
                               bool recommended = false) {
    ListingOption option;
    option.listing.title = std::move(title);
    option.reach = value;
    option.reach_delta = gain;
    option.recommended = recommended;
    return option;
}

TEST(TitleRule, RenamesApp) {
    const OptimizerDoc acme = titlerule_doc("Acme Photo Editor", {"Acme"});
    EXPECT_THAT(brand_tokens(acme), ElementsAre("acme"));
    EXPECT_TRUE(renames_app(acme, titlerule_option("Acme Picture Studio")));
    EXPECT_FALSE(renames_app(acme, titlerule_option("Acme Photo Editor Pro")));
    EXPECT_TRUE(renames_app(acme, titlerule_option("ACME")));
    EXPECT_FALSE(renames_app(acme, titlerule_option("  ")));

    const OptimizerDoc four = titlerule_doc("Photo Editor Pro Max");
    EXPECT_TRUE(renames_app(four, titlerule_option("Photo Collage")));
    EXPECT_FALSE(renames_app(four, titlerule_option("Photo Editor Max")));

    // A name made only of brand words: no option renames.
    EXPECT_FALSE(renames_app(titlerule_doc("Acme", {"Acme"}), titlerule_option("Sleep")));
    // The brand part before a separator: ":" wins over an earlier " - ".
    EXPECT_THAT(brand_tokens(titlerule_doc("Big - Acme: Photo")), ElementsAre("big", "acme"));
    EXPECT_THAT(brand_tokens(titlerule_doc("Acme \u2013 Photo - Edit")), ElementsAre("acme", "photo"));
    EXPECT_THAT(name_tokens("Photo photos Editor", {}), ElementsAre("photo", "editor"));
}

TEST(TitleRule, ANewNameMustEarnItsPlace) {
    const OptimizerDoc doc = titlerule_doc("Acme Photo Editor", {"Acme"});
    // Option 0 renames: value 120, gain 20 (baseline 100). Option 1 keeps the name at 112.
    std::vector<ListingOption> options{titlerule_option("Acme Picture Studio", 120, 20, true),
                                       titlerule_option("Acme Photo Editor Pro", 112, 12)};
    EXPECT_DOUBLE_EQ(new_name_points(doc, options, 0), 8);
    EXPECT_TRUE(apply_title_rule(doc, options)[0].recommended);

    options[1].reach = 117;  // points 3 < 5: the name-keeping option takes over
    testkit::LogCapture logs;
    const std::vector<ListingOption> moved = apply_title_rule(doc, options);
    EXPECT_FALSE(moved[0].recommended);
    EXPECT_TRUE(moved[1].recommended);
    ASSERT_EQ(logs.with_message("optimizer: a new name did not earn its place").size(), 1u);

    // Points exactly at the minimum stay; points 0 move even with a minimum of 0.
    options[1].reach = 115;
    EXPECT_TRUE(apply_title_rule(doc, options)[0].recommended);
    OptimizerDoc lenient = doc;
    lenient.winnability->title_min_points = 0;
    options[1].reach = 120;
    EXPECT_TRUE(apply_title_rule(lenient, options)[1].recommended);

    // All options rename: none stays recommended.
    const std::vector<ListingOption> all_rename{
        titlerule_option("Acme Picture Studio", 120, 20, true),
        titlerule_option("Acme Camera Lab", 140, 40)};
    OptimizerDoc strict = doc;
    strict.winnability->title_min_points = 1000;
    for (const ListingOption& o : apply_title_rule(strict, all_rename)) EXPECT_FALSE(o.recommended);

    // Two name-keeping options of equal value: the later one.
    const std::vector<ListingOption> ties{titlerule_option("Acme Picture Studio", 120, 20, true),
                                          titlerule_option("Acme Photo Editor Pro", 119, 19),
                                          titlerule_option("Acme Photo Editor Go", 119, 19)};
    const std::vector<ListingOption> tied = apply_title_rule(doc, ties);
    EXPECT_TRUE(tied[2].recommended);
    EXPECT_FALSE(tied[1].recommended);

    OptimizerDoc no_model = doc;
    no_model.winnability.reset();
    EXPECT_TRUE(apply_title_rule(no_model, ties)[0].recommended);
    EXPECT_TRUE(title_candidates(no_model).empty());
}

TEST(TitleRule, TitleCandidatesShareANameWordFirst) {
    OptimizerDoc doc = titlerule_doc("Acme Photo Editor", {"Acme"});
    doc.measured = {{"collage maker", 80, 10, std::nullopt, std::nullopt},
                    {"photo filters", 60, 10, std::nullopt, std::nullopt},
                    {"hard phrase", 90, 100, std::nullopt, std::nullopt},
                    {"tiny", 2, 10, std::nullopt, std::nullopt}};
    EXPECT_THAT(title_candidates(doc), ElementsAre("photo filters", "collage maker"));
}

}  // namespace
}  // namespace vorlaquin::engine
