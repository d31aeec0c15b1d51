// The listing audit with the tuning the product ships: a fixture app audited in several countries
// of both stores, then totalled across countries by market potential.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audit_fixture.hpp"
#include "vorlaquin/rules/audit_scoring.hpp"
#include "vorlaquin/rules/audit_totals.hpp"
#include "vorlaquin/rules/market_potential.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"

namespace vorlaquin::rules {
namespace {

using testing::app;

struct FixtureCountry {
    Store store;
    const char* country;
    bool localized;
    Listing listing;
    std::vector<AuditPhrase> phrases;
};

// Search results with the app at `rank` (none: not in the list) among three rivals.
std::vector<AppSummary> results(std::optional<std::uint32_t> rank) {
    std::vector<AppSummary> out{app("r1", "Snapseed Photo Editor", "Snap Co", 90000),
                                app("r2", "Lumo: Photo Filters", "Lumo", 4000),
                                app("r3", "Collage Studio", "Studio Ltd", 300)};
    AppSummary me = app("me", "Pixelo Photo Editor", "Pixelo", 2500);
    me.installs = 500000;
    if (rank) out.insert(out.begin() + std::min<std::ptrdiff_t>(*rank - 1, 3), me);
    return out;
}

AuditPhrase phrase(std::string text, std::optional<std::uint32_t> rank, std::uint8_t demand,
                   std::uint8_t difficulty) {
    return {std::move(text), results(rank), rank, difficulty, demand};
}

std::vector<FixtureCountry> fixture_countries() {
    Listing english;
    english.title = "Pixelo Photo Editor";
    english.subtitle = "Filters, collage and retouch";
    english.keywords = "pic,picture,filter,collage,retouch,beauty,crop,effects";
    Listing german;
    german.title = "Pixelo Fotobearbeitung";
    german.subtitle = "Filter, Collage und Retusche";
    german.keywords = "foto,bild,filter,collage,retusche,effekte";
    Listing play;
    play.title = "Pixelo Photo Editor";
    play.short_description = "Photo editor with filters and collage maker";
    play.description =
        "Pixelo is the photo editor for quick edits. Apply filters, build a collage, retouch "
        "portraits. Photo editor tools for every picture; download Pixelo and start editing.";
    return {
        {Store::apple,
         "us",
         true,
         english,
         {phrase("photo editor", 2, 70, 60), phrase("photo filters", 8, 45, 40),
          phrase("collage maker", std::nullopt, 35, 30)}},
        {Store::apple,
         "gb",
         true,
         english,
         {phrase("photo editor", 5, 60, 55), phrase("collage maker", 30, 25, 30)}},
        {Store::apple,
         "de",
         true,
         german,
         {phrase("fotobearbeitung", 12, 50, 45), phrase("foto filter", std::nullopt, 30, 35)}},
        // An English listing in Japan: the audit asks for a localized one.
        {Store::apple,
         "jp",
         false,
         english,
         {phrase("写真 加工", std::nullopt, 60, 50), phrase("photo editor", 40, 20, 30)}},
        {Store::google,
         "us",
         true,
         play,
         {phrase("photo editor", 3, 80, 65), phrase("collage maker", 15, 40, 35)}},
        {Store::google,
         "br",
         true,
         play,
         {phrase("editor de fotos", std::nullopt, 55, 40), phrase("photo editor", 9, 30, 35)}},
    };
}

TEST(AuditWithBundledTuning, ScoresEveryCountryAndTotalsThemByPotential) {
    auto loaded = load_bundled_scoring_tables();
    ASSERT_TRUE(loaded.has_value()) << ::testing::PrintToString(loaded.error());
    const ScoringTables& tables = **loaded;
    ASSERT_TRUE(tables.audit_v2.has_value()) << "the bundle ships the audit tuning";

    std::vector<AuditCountryTotal> totals;
    for (const auto& c : fixture_countries()) {
        AuditScoreInput in;
        in.store = c.store;
        in.app_id = "me";
        in.developer = "Pixelo";
        in.rank_scored = true;
        in.localized = c.localized;
        in.phrases = c.phrases;
        in.listing = c.listing;
        in.own_rating_count = 2500;
        in.strength = 35;
        in.winnability = tables.winnability;
        const AuditScores s = score_audit_country(in, *tables.audit_v2);
        const std::string where = std::string(store_wire_name(c.store)) + " " + c.country;

        ASSERT_TRUE(s.total.has_value()) << where;
        ASSERT_TRUE(s.verdict.has_value()) << where;
        EXPECT_TRUE(s.rankings.score.has_value()) << where;
        EXPECT_TRUE(s.listing.score.has_value()) << where;
        EXPECT_TRUE(s.competition.score.has_value()) << where;
        EXPECT_EQ(s.listing.fields.size(), 3u) << where;
        EXPECT_LE(*s.total, *s.rankings.score + tables.audit_v2->cap_over_rankings) << where;
        EXPECT_NE(s.winnable_status, AuditWinnableStatus::unavailable) << where;
        if (!c.localized) {
            EXPECT_EQ(s.verdict, AuditVerdictId::localize) << where;
            ASSERT_FALSE(s.issues.empty());
            EXPECT_TRUE(std::ranges::any_of(s.issues, [](const AuditIssue& i) {
                return i.kind == AuditIssueKind::not_localized;
            })) << where;
        }

        const MarketInfo* market = find_market(c.store, c.country);
        ASSERT_NE(market, nullptr) << where;
        const double potential = std::round(market_potential(*market) * 10.0) / 10.0;
        EXPECT_GT(potential, 0.0) << where;
        totals.push_back({potential, s.total, s.verdict});
    }

    const auto overall = overall_audit_total(totals, tables.audit_v2->meta.min_weight);
    ASSERT_TRUE(overall.has_value());
    std::uint8_t lowest = 100;
    std::uint8_t highest = 0;
    for (const auto& t : totals) {
        lowest = std::min(lowest, *t.total);
        highest = std::max(highest, *t.total);
    }
    EXPECT_GE(*overall, lowest);
    EXPECT_LE(*overall, highest);
    EXPECT_TRUE(overall_audit_verdict(totals, tables.audit_v2->meta).has_value());
}

}  // namespace
}  // namespace vorlaquin::rules
