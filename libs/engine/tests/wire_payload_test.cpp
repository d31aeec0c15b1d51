#include <gtest/gtest.h>

#include "action_test_support.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"
#include "vorlaquin/engine/wire/listing.hpp"
#include "vorlaquin/engine/wire/payload_records.hpp"
#include "vorlaquin/engine/wire/pricing_patch.hpp"

namespace vorlaquin::engine {
namespace {

using testing::decoded;
using testing::error_of;
using testing::ErrorCase;
using wire::decode;
using wire::to_text;
using wire::Value;

TEST(WireCommandWords, UnknownWordsListEveryName) {
    EXPECT_EQ(error_of<AiProviderId>("\"gpt\""),
              "unknown variant `gpt`, expected one of `claude_code`, `codex`, `opencode`, "
              "`ollama`, `gemini`, `cursor`, `grok`, `antigravity`, `anthropic_api`, `openrouter`");
    EXPECT_EQ(error_of<McpClientId>("\"ollama\""),
              "unknown variant `ollama`, expected one of `claude_code`, `codex`, `opencode`, "
              "`cursor`, `claude_desktop`, `windsurf`");
    EXPECT_EQ(error_of<CheckSchedule>("\"fortnightly\""),
              "unknown variant `fortnightly`, expected one of `inherit`, `off`, `daily`, `weekly`, "
              "`biweekly`, `monthly`");
    EXPECT_EQ(error_of<CopyField>("\"promotionalText\""),
              "unknown variant `promotionalText`, expected `description` or `promotional_text`");
    EXPECT_EQ(error_of<ExportFormat>("\"pdf\""),
              "unknown variant `pdf`, expected one of `csv`, `xlsx`, `json`, `fastlane`");
    EXPECT_EQ(error_of<ExportFormat>("3"), "invalid type: integer `3`, expected string or map");
    EXPECT_EQ(error_of<AppKind>("\"Mine\""),
              "unknown variant `Mine`, expected `mine` or `competitor`");
    EXPECT_EQ(error_of<AppKind>(R"({"mine":1})"), "invalid type: integer `1`, expected unit");
    EXPECT_EQ(error_of<std::optional<std::vector<ReviewPart>>>("\"names\""),
              "invalid type: string \"names\", expected a sequence");
    EXPECT_EQ(decoded<AppKind>(R"({"competitor":null})"), AppKind::competitor);
    EXPECT_EQ(decoded<McpClientId>(R"({"codex":null})"), McpClientId::codex);
    EXPECT_EQ(decoded<AiProviderId>(R"({"codex":null})"), AiProviderId::codex);
    EXPECT_EQ(parse_ai_provider_id("openrouter").value(), AiProviderId::openrouter);
    EXPECT_EQ(to_text(wire::write(ActionStatus::resolved)), "\"resolved\"");
}

TEST(WireListing, ListingAndPatch) {
    auto only_locale =
        decoded<rules::Listing>(R"({"locale":"en-US","title":null,"short_description":"x"})");
    EXPECT_EQ(only_locale.locale, "en-US");
    EXPECT_EQ(only_locale.title, std::nullopt);
    EXPECT_EQ(only_locale.short_description, std::nullopt);
    auto pair = decoded<rules::Listing>(R"(["en-US","Name"])");
    EXPECT_EQ(pair.title, "Name");
    EXPECT_EQ(decoded<ListingPatch>("{}"), ListingPatch{});
    EXPECT_EQ(decoded<ListingPatch>("[]"), ListingPatch{});
    EXPECT_EQ(decoded<ListingPatch>(R"({"title":""})").title, "");

    const ErrorCase cases[] = {
        {R"({"title":"a"})", "missing field `locale`"},
        {R"({"locale":null})", "invalid type: null, expected a string"},
        {R"({"locale":"a","locale":"a"})", "duplicate field `locale`"},
        {R"([])", "invalid length 0, expected struct Listing with 7 elements"},
        {R"(["a","b","c","d","e","f","g","h","i"])",
         "invalid length 9, expected 7 elements in sequence"},
        {R"({"locale":"a","title":5})", "invalid type: integer `5`, expected a string"},
        {R"("en")", "invalid type: string \"en\", expected struct Listing"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of<rules::Listing>(c.text), c.expected) << c.text;
    EXPECT_EQ(error_of<ListingPatch>(R"([1,2,3,4,5,6,7])"),
              "invalid type: integer `1`, expected a string");
    EXPECT_EQ(error_of<ListingPatch>(R"([null,null,null,null,null,null,null])"),
              "invalid length 7, expected 6 elements in sequence");
    EXPECT_EQ(to_text(write(pair)),
              R"({"locale":"en-US","title":"Name","subtitle":null,"keywords":null,)"
              R"("shortDescription":null,"description":null,"promotionalText":null})");
    EXPECT_EQ(listing_field_index("promotionalText"), 6u);
    EXPECT_EQ(listing_patch_field_index("locale"), std::nullopt);
}

TEST(WireAuditRunOptions, DefaultsAndErrors) {
    const AuditRunOptions defaults;
    EXPECT_TRUE(defaults.use_ai);
    EXPECT_EQ(decoded<AuditRunOptions>("{}"), defaults);
    EXPECT_EQ(decoded<AuditRunOptions>("[]"), defaults);
    EXPECT_EQ(decoded<AuditRunOptions>("[null]"), defaults);
    auto two = decoded<AuditRunOptions>("[null,true]");
    EXPECT_TRUE(two.refetch);
    EXPECT_TRUE(two.use_ai);
    EXPECT_FALSE(decoded<AuditRunOptions>(R"({"useAi":false})").use_ai);
    EXPECT_EQ(decoded<AuditRunOptions>(R"({"countries":[]})").countries,
              std::vector<std::string>{});
    EXPECT_EQ(decoded<AuditRunOptions>(R"({"ai":"ollama"})").ai, AiProviderId::ollama);

    const ErrorCase cases[] = {
        {R"({"refetch":null})", "invalid type: null, expected a boolean"},
        {R"({"countries":"us"})", "invalid type: string \"us\", expected a sequence"},
        {R"({"countries":[],"countries":[]})", "duplicate field `countries`"},
        {R"({"note":1})", "invalid type: integer `1`, expected a string"},
        {R"([null,false,false,false,null,null,true,1])",
         "invalid length 8, expected 7 elements in sequence"},
        {R"(5)", "invalid type: integer `5`, expected struct AuditRunOptions"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of<AuditRunOptions>(c.text), c.expected);
    EXPECT_EQ(audit_run_options_field("useAi"), 6u);

    // Competitor figures of audit.competitorAdd.
    EXPECT_EQ(*decoded<std::optional<float>>("5"), 5.0f);
    EXPECT_EQ(error_of<std::optional<float>>("\"4\""), "invalid type: string \"4\", expected f32");
    EXPECT_EQ(error_of<std::optional<std::uint64_t>>("-1"),
              "invalid value: integer `-1`, expected u64");
    EXPECT_EQ(error_of<std::optional<std::uint64_t>>("12.0"),
              "invalid type: floating point `12.0`, expected u64");
}

TEST(WirePricingPatch, PercentsPatchesAndMethods) {
    EXPECT_EQ(decoded<PricingPlanPatch>("{}"), PricingPlanPatch{});
    EXPECT_EQ(decoded<PricingPlanPatch>("[]"), PricingPlanPatch{});
    auto floor = decoded<PricingPlanPatch>(R"({"floorPct":35.5,"ceilingPct":150,"floor":1})");
    EXPECT_DOUBLE_EQ(floor.floor_pct->fraction, 0.355);
    EXPECT_DOUBLE_EQ(floor.ceiling_pct->fraction, 1.5);
    EXPECT_EQ(decoded<PricingPlanPatch>(R"({"floorPct":null})").floor_pct, std::nullopt);
    EXPECT_EQ(decoded<PricingPlanPatch>(R"({"startDate":""})").start_date, "");
    EXPECT_EQ(decoded<PricingPlanPatch>(R"({"method":{"equal":null}})").method,
              PricingMethod::equal);

    auto price = decoded<PricePatch>(R"(["p1",null,1599])");
    EXPECT_EQ(price, (PricePatch{"p1", std::nullopt, 1599}));
    EXPECT_EQ(decoded<PricePatch>(R"({"productId":"p"})"),
              (PricePatch{"p", std::nullopt, std::nullopt}));

    const ErrorCase plan_cases[] = {
        {R"({"method":"Tiers"})",
         "unknown variant `Tiers`, expected one of `tiers`, `purchasing_power`, `income`, "
         "`blended`, `big_mac`, `streaming`, `equal`"},
        {R"({"method":0})", "invalid type: integer `0`, expected string or map"},
        {R"({"floorPct":"80"})", "invalid type: string \"80\", expected f64"},
        {R"({"base":"p"})", "invalid type: string \"p\", expected struct PricePatch"},
        {R"({"iapNow":1,"iapNow":1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"iapNow":true,"iapNow":true})", "duplicate field `iapNow`"},
        {R"([null,null,null,null,null,null,null,null,null,null,null,null])",
         "invalid length 12, expected 11 elements in sequence"},
    };
    for (const auto& c : plan_cases) EXPECT_EQ(error_of<PricingPlanPatch>(c.text), c.expected);
    const ErrorCase price_cases[] = {
        {R"([])", "invalid length 0, expected struct PricePatch with 3 elements"},
        {R"(["p"])", "invalid length 2, expected struct PricePatch with 3 elements"},
        {R"(["p",null,1,2])", "invalid length 4, expected 3 elements in sequence"},
        {R"({"productId":"p","cents":15.99})",
         "invalid type: floating point `15.99`, expected i64"},
        {R"({"productId":"p","cents":9223372036854775808})",
         "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"cents":1})", "missing field `productId`"},
    };
    for (const auto& c : price_cases) EXPECT_EQ(error_of<PricePatch>(c.text), c.expected);
}

TEST(WirePricingPatch, PercentWrittenToOneDecimal) {
    struct Case {
        double fraction;
        std::string text;
    };
    const Case cases[] = {
        {0.355, "35.5"},  {0.12345, "12.3"}, {0.0125, "1.3"},
        {-0.0001, "0.0"}, {2.5, "250.0"},    {std::numeric_limits<double>::infinity(), "0.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_text(write(PriceShare{c.fraction})), c.text) << c.fraction;
    }
    PricingPlanPatch patch;
    patch.floor_pct = PriceShare{0.355};
    auto again = decoded<PricingPlanPatch>(to_text(write(patch)));
    EXPECT_DOUBLE_EQ(again.floor_pct->fraction, 0.355);
}

TEST(WireProductPageAndDraft, FormsAndErrors) {
    auto page = decoded<ProductPageInput>(
        R"({"name":"P","promo":{"fr":"b","en":"a","fr":"c"},"keywords":{"en":["x"]},"screenshotSlots":[2,2,0]})");
    EXPECT_EQ(page.id, std::nullopt);
    EXPECT_EQ(page.promo.at("fr"), "c");
    EXPECT_EQ(page.screenshot_slots, (std::vector<std::uint32_t>{2, 2, 0}));
    EXPECT_EQ(error_of<ProductPageInput>(R"({"Name":"P"})"), "missing field `name`");
    EXPECT_EQ(error_of<ProductPageInput>(R"([null])"),
              "invalid length 1, expected struct ProductPageInput with 6 elements");
    EXPECT_EQ(error_of<ProductPageInput>(R"({"name":"P","screenshotSlots":[-1]})"),
              "invalid value: integer `-1`, expected u32");
    EXPECT_EQ(error_of<ProductPageInput>(R"({"name":"P","keywords":{"en":"x"}})"),
              "invalid type: string \"x\", expected a sequence");
    EXPECT_EQ(error_of<ProductPageInput>(R"({"name":"P","promo":null})"),
              "invalid type: null, expected a map");

    auto draft = decoded<AdsCampaignDraft>(
        R"({"accountId":"1","country":"us","name":"n","currency":"USD","bid":2,"dailyBudget":10.5,"matchType":{"broad":null},"keywords":[],"approval":"x"})");
    EXPECT_EQ(draft.bid, 2.0);
    EXPECT_EQ(draft.match_type, rules::AdsMatchType::broad);
    EXPECT_FALSE(draft.search_match);
    EXPECT_EQ(error_of<AdsCampaignDraft>(
                  R"({"accountId":"1","country":"us","name":"n","currency":"USD"})"),
              "missing field `bid`");
    EXPECT_EQ(error_of<AdsCampaignDraft>(R"(["1","us","n","USD",1,2,"exact",false])"),
              "invalid length 8, expected struct AdsCampaignDraft with 9 elements");
    EXPECT_EQ(error_of<AdsCampaignDraft>(R"({"matchType":"Exact"})"),
              "unknown variant `Exact`, expected `exact` or `broad`");
    EXPECT_EQ(error_of<AdsCampaignDraft>(R"({"bid":"2.50"})"),
              "invalid type: string \"2.50\", expected f64");
    draft.bid = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(to_text(write(draft)).find("\"bid\":null"), std::string::npos);

    EXPECT_EQ(decoded<CreativeEvent>(
                  R"({"longDescription":"l","name":"n","shortDescription":"s","id":1})"),
              (CreativeEvent{"n", "s", "l"}));
    EXPECT_EQ(error_of<CreativeEvent>(R"({"name":"n"})"), "missing field `shortDescription`");
    EXPECT_EQ(error_of<CreativeEvent>(R"(["n","s"])"),
              "invalid length 2, expected struct CreativeEvent with 3 elements");
    EXPECT_EQ(error_of<CreativeEvent>(R"(null)"),
              "invalid type: null, expected struct CreativeEvent");
}

}  // namespace
}  // namespace vorlaquin::engine
