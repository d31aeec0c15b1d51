// Payloads of the review-app, creative, screenshot, pricing, ads, product page, MCP, update and
// feedback commands, and the prefixes the command entries put before a reading error.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "action_test_support.hpp"
#include "vorlaquin/engine/wire/action.hpp"
#include "vorlaquin/testkit/paths.hpp"

namespace vorlaquin::engine {
namespace {

using wire::Value;

using testing::error_of;
using testing::ErrorCase;
using testing::parse;
using testing::payload_of;
using testing::read_ok;

std::string golden_design() {
    return testkit::read_source_file("libs/engine/tests/data/wire/golden_design.json");
}

TEST(WireActionCreative, ScreenshotDesignAndJobs) {
    const std::string design = golden_design();
    ASSERT_FALSE(design.empty());
    const auto save = payload_of<ScreenshotsSave>(
        R"({"type":"screenshots.save","projectId":"7","revision":null,"design":)" + design + "}");
    EXPECT_EQ(save.revision, std::nullopt);
    EXPECT_EQ(to_text(write(save.design)), design);
    EXPECT_EQ(save, payload_of<ScreenshotsSave>(R"(["screenshots.save","7",)" + design + "]"));
    EXPECT_EQ(payload_of<ScreenshotsSave>(
                  R"({"type":"screenshots.save","projectId":"7","revision":"","design":{}})")
                  .revision,
              "");

    EXPECT_EQ(payload_of<ScreenshotsHeadings>(R"({"type":"screenshots.headings","projectId":"7"})"),
              ScreenshotsHeadings{"7"});
    EXPECT_EQ(payload_of<ScreenshotsHeadings>(
                  R"({"type":"screenshots.headings","projectId":"7","ai":{"codex":null}})")
                  .ai,
              AiProviderId::codex);
    EXPECT_EQ(payload_of<ScreenshotsTranslate>(
                  R"({"type":"screenshots.translate","projectId":"7","locales":[]})")
                  .locales,
              std::vector<std::string>{});
    EXPECT_EQ(payload_of<ScreenshotsUpload>(R"(["screenshots.upload","7",true])"),
              (ScreenshotsUpload{"7", true, {}}));
    EXPECT_EQ(payload_of<ScreenshotsUpload>(
                  R"({"type":"screenshots.upload","projectId":"7","approval":"go ahead"})"),
              ScreenshotsUpload{"7"});

    const ErrorCase cases[] = {
        {R"({"type":"screenshots.save","projectId":"7","design":{},"revision":3})",
         "invalid type: integer `3`, expected a string"},
        {R"({"type":"screenshots.save","projectId":"7","design":"x"})",
         "invalid type: string \"x\", expected struct ScreenshotDesign"},
        {R"({"type":"screenshots.save","projectId":"7"})", "missing field `design`"},
        {R"(["screenshots.save","7"])",
         "invalid length 1, expected struct variant Action::ScreenshotsSave with 3 elements"},
        {R"({"type":"screenshots.headings","projectId":"7","overwrite":1})",
         "invalid type: integer `1`, expected a boolean"},
        {R"({"type":"screenshots.headings","projectId":"7","ai":"Codex"})",
         "unknown variant `Codex`, expected one of `claude_code`, `codex`, `opencode`, `ollama`, "
         "`gemini`, `cursor`, `grok`, `antigravity`, `anthropic_api`, `openrouter`"},
        {R"({"type":"screenshots.translate","projectId":"7","locales":"en-US"})",
         "invalid type: string \"en-US\", expected a sequence"},
        {R"(["screenshots.headings","7",null,true,null,null,null])",
         "invalid length 6, expected 5 elements in sequence"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.expected) << c.text;
}

TEST(WireActionCreative, SlideAndThemePatchesStayRaw) {
    EXPECT_EQ(payload_of<ScreenshotsSlideSet>(R"(["screenshots.slide.set","7"])"),
              ScreenshotsSlideSet{"7"});
    EXPECT_EQ(
        payload_of<ScreenshotsSlideSet>(
            R"({"type":"screenshots.slide.set","projectId":"7","slideId":null,"list":null,"notification":null})"),
        ScreenshotsSlideSet{"7"});
    const auto slide = payload_of<ScreenshotsSlideSet>(
        R"({"type":"screenshots.slide.set","projectId":"7","slideId":"s1","style":{"backgroundImage":null,"textColor":"#fff"},"device":"ipad","boxes":["x",{"id":"b1","remove":true}],"template":"trio","maxSlides":[1],"plainDevice":{"watch":null},"layout":"centered","clearNotification":false})");
    ASSERT_TRUE(slide.style.has_value());
    EXPECT_EQ(to_text(*slide.style), R"({"backgroundImage":null,"textColor":"#fff"})");
    EXPECT_EQ(slide.device, Value::string("ipad"));
    ASSERT_TRUE(slide.boxes.has_value());
    EXPECT_EQ(to_text(Value::array(*slide.boxes)), R"(["x",{"id":"b1","remove":true}])");
    EXPECT_EQ(slide.template_id, "trio");
    EXPECT_EQ(slide.plain_device, ScreenshotDevice::watch);
    EXPECT_EQ(slide.layout, LayoutPreset::centered);
    EXPECT_EQ(slide.clear_notification, false);

    const auto theme = payload_of<ScreenshotsThemeSet>(
        R"({"type":"screenshots.theme.set","projectId":"7","theme":{"backgroundEnd":null},"landscape":[],"styleTheme":"not-a-look"})");
    EXPECT_EQ(to_text(*theme.theme), R"({"backgroundEnd":null})");
    EXPECT_EQ(theme.landscape, std::vector<ScreenshotDevice>{});
    EXPECT_EQ(theme.devices, std::nullopt);
    EXPECT_EQ(theme.style_theme, "not-a-look");
    EXPECT_EQ(
        payload_of<ScreenshotsSlidesArrange>(
            R"({"type":"screenshots.slides.arrange","projectId":"7","device":null,"order":[],"maxSlides":"x"})"),
        (ScreenshotsSlidesArrange{"7", {}, {}, std::vector<std::string>{}}));
    const auto image = payload_of<ScreenshotsImageImport>(
        R"({"type":"screenshots.image.import","projectId":"7","path":"/p.png","slideId":"s1","device":"phone","slot":"box","data":1})");
    EXPECT_EQ(image.slot, ImageSlot::box);
    EXPECT_EQ(image.box_id, std::nullopt);
    EXPECT_EQ(payload_of<ScreenshotsRender>(R"(["screenshots.render","7"])").project_id, "7");

    const ErrorCase cases[] = {
        {R"({"type":"screenshots.slide.set","projectId":"7","bullets":["a",3]})",
         "invalid type: integer `3`, expected a string"},
        {R"({"type":"screenshots.slide.set","projectId":"7","plain":1})",
         "invalid type: integer `1`, expected a boolean"},
        {R"({"type":"screenshots.slide.set","projectId":"7","list":"ipad_mini"})",
         "unknown variant `ipad_mini`, expected one of `iphone`, `iphone_65`, `iphone_63`, "
         "`iphone_duo`, `ipad`, `ipad_129`, `ipad_11`, `mac`, `watch`, `header`, "
         "`search_result`, `phone`, `tablet`, `feature`"},
        {R"({"type":"screenshots.slides.arrange","projectId":"7","order":["s1",2]})",
         "invalid type: integer `2`, expected a string"},
        {R"({"type":"screenshots.theme.set","projectId":"7","devices":["iphone","tv"]})",
         "unknown variant `tv`, expected one of `iphone`, `iphone_65`, `iphone_63`, "
         "`iphone_duo`, `ipad`, `ipad_129`, `ipad_11`, `mac`, `watch`, `header`, "
         "`search_result`, `phone`, `tablet`, `feature`"},
        {R"({"type":"screenshots.image.import","projectId":"7","path":"/p","slideId":"s"})",
         "missing field `device`"},
        {R"({"type":"screenshots.image.import","projectId":"7","device":"phone"})",
         "missing field `path`"},
        {R"(["screenshots.render","7","8"])", "invalid length 2, expected 1 element in sequence"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.expected) << c.text;
}

TEST(WireActionCreative, ReviewAppsAndCreativeCommands) {
    EXPECT_EQ(
        payload_of<ReviewAppsAdd>(
            R"({"type":"review_apps.add","store":"apple","appId":"123456789","name":"Example"})"),
        (ReviewAppsAdd{Store::apple, "123456789", "Example", {}, {}}));
    EXPECT_EQ(payload_of<ReviewAppsFetch>(R"(["review_apps.fetch","google","de"])"),
              (ReviewAppsFetch{Store::google, "de", {}, {}}));
    EXPECT_EQ(
        payload_of<ReviewAppsFetch>(
            R"({"type":"review_apps.fetch","store":"google","country":"DE","appIds":null,"againstProjectId":""})")
            .against_project_id,
        "");
    EXPECT_EQ(payload_of<CreativeGenerate>(R"(["creative.generate","7",3,false])"),
              (CreativeGenerate{"7", 3u, false, {}, {}}));
    EXPECT_EQ(payload_of<CreativeGenerate>(R"({"type":"creative.generate","projectId":"7"})"),
              CreativeGenerate{"7"});

    const ErrorCase cases[] = {
        {R"({"type":"review_apps.add","appId":"1"})", "missing field `store`"},
        {R"(["review_apps.add","apple","1"])",
         "invalid length 2, expected struct variant Action::ReviewAppsAdd with 5 elements"},
        {R"({"type":"review_apps.add","store":"Apple","appId":"1","name":"n"})",
         "unknown variant `Apple`, expected `apple` or `google`"},
        {R"({"type":"review_apps.add","store":"apple","appId":123456789,"name":"n"})",
         "invalid type: integer `123456789`, expected a string"},
        {R"({"type":"review_apps.fetch","store":"apple"})", "missing field `country`"},
        {R"({"type":"review_apps.fetch","store":"apple","country":"de","appIds":"123"})",
         "invalid type: string \"123\", expected a sequence"},
        {R"({"type":"creative.save","projectId":"7","captions":["a"]})", "missing field `event`"},
        {R"({"type":"creative.save","projectId":"7","captions":null,"event":{}})",
         "invalid type: null, expected a sequence"},
        {R"({"type":"creative.save","projectId":"7","captions":[],"event":null})",
         "invalid type: null, expected struct CreativeEvent"},
        {R"({"type":"creative.save","projectId":"7","captions":[],"event":{"name":"n","shortDescription":"s"}})",
         "missing field `longDescription`"},
        {R"(["creative.save","7",[]])",
         "invalid length 2, expected struct variant Action::CreativeSave with 3 elements"},
        {R"({"type":"creative.generate","projectId":"7","captions":-1})",
         "invalid value: integer `-1`, expected u32"},
        {R"({"type":"creative.generate","projectId":"7","captions":2.0})",
         "invalid type: floating point `2.0`, expected u32"},
        {R"({"type":"creative.generate","projectId":"7","captions":"5"})",
         "invalid type: string \"5\", expected u32"},
        {R"({"type":"creative.generate","projectId":"7","event":"yes"})",
         "invalid type: string \"yes\", expected a boolean"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.expected) << c.text;
}

TEST(WireActionCreative, PricingAdsAndProductPages) {
    for (std::string_view text : {
             R"({"type":"pricing.publish","projectId":"7"})",
             R"({"type":"pricing.publish","projectId":"7","productIds":null,"productids":["x"]})",
             R"(["pricing.publish","7"])",
         }) {
        EXPECT_EQ(payload_of<PricingPublish>(text), PricingPublish{"7"}) << text;
    }
    EXPECT_EQ(payload_of<PricingPublish>(R"(["pricing.publish","7",null,"Confirmed in the app"])")
                  .approval,
              "Confirmed in the app");
    EXPECT_EQ(payload_of<PricingPublish>(
                  R"({"type":"pricing.publish","projectId":"7","productIds":[],"approval":"  "})"),
              (PricingPublish{"7", std::vector<std::string>{}, "  "}));
    const auto plan = payload_of<PricingPlanSet>(
        R"({"type":"pricing.plan","projectId":"7","patch":{"floorPct":35.5,"method":"big_mac"}})");
    EXPECT_EQ(plan.patch.method, PricingMethod::big_mac);
    EXPECT_EQ(payload_of<ProductPagesPublish>(R"(["productPages.publish","7",null,true])"),
              (ProductPagesPublish{"7", {}, true, {}}));
    EXPECT_EQ(payload_of<ProductPagesDelete>(R"(["productPages.delete","7","p1"])"),
              (ProductPagesDelete{"7", "p1", {}}));
    EXPECT_EQ(
        payload_of<AdsCampaignCreate>(
            R"({"type":"ads.campaign.create","projectId":"7","draft":{"accountId":"a","country":"us","name":"n","currency":"USD","bid":1.5,"dailyBudget":20,"matchType":"broad","keywords":["k"]}})")
            .approval,
        std::nullopt);

    const ErrorCase cases[] = {
        {R"({"type":"pricing.publish","projectId":"7","productIds":[1]})",
         "invalid type: integer `1`, expected a string"},
        {R"({"type":"pricing.publish","projectId":"7","productIds":[null]})",
         "invalid type: null, expected a string"},
        {R"({"type":"pricing.publish","projectId":7})",
         "invalid type: integer `7`, expected a string"},
        {R"({"type":"pricing.publish","projectId":"7","approval":5})",
         "invalid type: integer `5`, expected a string"},
        {R"(["ads.account.select","7"])",
         "invalid length 1, expected struct variant Action::AdsAccountSelect with 2 elements"},
        {R"({"type":"ads.campaign.create","projectId":"7"})", "missing field `draft`"},
        {R"({"type":"productPages.publish","projectId":"7","dryRun":"true"})",
         "invalid type: string \"true\", expected a boolean"},
        {R"({"type":"productPages.publish","projectId":"7","dryRun":1})",
         "invalid type: integer `1`, expected a boolean"},
        {R"(["productPages.delete","7"])",
         "invalid length 1, expected struct variant Action::ProductPagesDelete with 3 elements"},
        {R"({"type":"productPages.save","projectId":"7"})", "missing field `page`"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.expected) << c.text;
}

TEST(WireActionCreative, McpUpdatesAndFeedback) {
    EXPECT_EQ(payload_of<McpHttpSet>(R"({"type":"mcp.http.set","enabled":true})"),
              payload_of<McpHttpSet>(R"({"type":"mcp.http.set","enabled":true,"port":null})"));
    EXPECT_EQ(payload_of<McpHttpSet>(R"(["mcp.http.set",true])"), (McpHttpSet{true, {}}));
    EXPECT_EQ(payload_of<McpHttpSet>(R"({"type":"mcp.http.set","enabled":true,"port":80})").port,
              80);
    EXPECT_EQ(payload_of<McpHttpSet>(R"({"type":"mcp.http.set","enabled":true,"port":65535})").port,
              65535);
    EXPECT_EQ(payload_of<FeedbackSend>(R"({"type":"feedback.send","kind":"idea","message":"   "})")
                  .message,
              "   ");
    EXPECT_EQ(read_ok(R"({"type":"updates.check","force":true})").kind(),
              ActionKind::updates_check);
    EXPECT_EQ(read_ok(R"(["updates.install"])").kind(), ActionKind::updates_install);

    const ErrorCase cases[] = {
        {R"({"type":"mcp.install"})", "missing field `client`"},
        {R"({"type":"mcp.install","client":"vscode"})",
         "unknown variant `vscode`, expected one of `claude_code`, `codex`, `opencode`, `cursor`, "
         "`claude_desktop`, `windsurf`"},
        {R"({"type":"mcp.http.set","enabled":null})", "invalid type: null, expected a boolean"},
        {R"({"type":"mcp.http.set"})", "missing field `enabled`"},
        {R"({"type":"mcp.http.set","enabled":true,"port":65536})",
         "invalid value: integer `65536`, expected u16"},
        {R"({"type":"mcp.http.set","enabled":true,"port":8080.5})",
         "invalid type: floating point `8080.5`, expected u16"},
        {R"({"type":"mcp.http.set","enabled":true,"port":-1})",
         "invalid value: integer `-1`, expected u16"},
        {R"(["mcp.http.set"])",
         "invalid length 0, expected struct variant Action::McpHttpSet with 2 elements"},
        {R"({"type":"feedback.send","kind":"feature","message":"x"})",
         "unknown variant `feature`, expected `bug` or `idea`"},
        {R"({"type":"feedback.send","kind":"bug"})", "missing field `message`"},
        {R"({"type":"feedback.send","kind":"bug","message":"x","diagnostics":"yes"})",
         "invalid type: string \"yes\", expected a boolean"},
        {R"(["updates.check",1])", "invalid length 1, expected 0 elements in sequence"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.expected) << c.text;
}

TEST(WireActionCreative, EntryPrefixes) {
    const std::string missing = "missing field `projectId`";
    EXPECT_EQ(prefix_action_error(ActionEntry::ui_dispatch(), missing),
              "\"action\": missing field `projectId`");
    EXPECT_EQ(
        prefix_action_error(ActionEntry::ipc_dispatch(), read_action(Value()).error().message),
        "param \"action\": invalid type: null, expected internally tagged enum Action");
    EXPECT_EQ(prefix_action_error(ActionEntry::ipc_method("audit.dismiss"),
                                  error_of(R"({"type":"audit.dismiss","projectId":"1"})")),
              "audit.dismiss: missing field `appId`");
}

TEST(WireActionCreative, RoundTrips) {
    const std::string_view samples[] = {
        R"({"type":"review_apps.add","store":"google","appId":"com.x","name":"X","developer":"D","iconUrl":"https://i"})",
        R"({"type":"review_apps.remove","store":"apple","appId":"1"})",
        R"({"type":"review_apps.fetch","store":"apple","country":"us","appIds":["1"],"againstProjectId":"7"})",
        R"({"type":"creative.save","projectId":"7","captions":["a","b"],"event":{"name":"n","shortDescription":"s","longDescription":"l"}})",
        R"({"type":"screenshots.headings","projectId":"7","slideId":"s1","overwrite":true,"directions":"d","ai":"gemini"})",
        R"({"type":"screenshots.translate","projectId":"7","locales":["de-DE"],"ai":"codex"})",
        R"({"type":"screenshots.upload","projectId":"7","dryRun":false,"locales":["en-US"]})",
        R"({"type":"screenshots.slide.set","projectId":"7","slideId":"s","locale":"de","heading":"h","subheading":"sh","plain":true,"plainDevice":"watch","layout":"bleed","template":"trio","bullets":["a"],"quote":{"text":"q","stars":5},"chips":["c"],"badge":"b","detail":{"x":1},"style":{"textColor":null},"device":{"scale":90},"notification":{"title":"t"},"clearNotification":true,"boxes":[{"id":"b"}],"list":"ipad"})",
        R"({"type":"screenshots.slides.arrange","projectId":"7","device":"ipad","own":true,"order":["s2","s1"]})",
        R"({"type":"screenshots.theme.set","projectId":"7","theme":{"font":"inter"},"devices":["iphone","ipad"],"landscape":["mac"],"styleTheme":"ocean","template":"fold"})",
        R"({"type":"screenshots.image.import","projectId":"7","path":"/p.png","slideId":"s","device":"tablet","locale":"de","slot":"background","boxId":"b"})",
        R"({"type":"screenshots.render","projectId":"7"})",
        R"({"type":"pricing.plan","projectId":"7","patch":{"selected":["p"],"method":"tiers","floorPct":35.5,"ceilingPct":200.0,"naturalEndings":true,"base":{"productId":"p","country":"us","cents":99},"overridePrice":{"productId":"p","country":"de","cents":199},"resetOverrides":"p","startDate":"","keepExistingPrices":false,"iapNow":true}})",
        R"({"type":"pricing.publish","projectId":"7","productIds":["p"],"approval":"Confirmed in the app"})",
        R"({"type":"ads.account.select","projectId":"7","accountId":"9"})",
        R"({"type":"ads.campaign.create","projectId":"7","draft":{"accountId":"a","country":"us","name":"n","currency":"USD","bid":1.5,"dailyBudget":20.0,"matchType":"exact","searchMatch":true,"keywords":["k"]},"approval":"yes do it"})",
        R"({"type":"productPages.save","projectId":"7","page":{"id":"p1","name":"N","deepLink":"app://x","promo":{"en":"t"},"keywords":{"en":["a"]},"screenshotSlots":[1,2]}})",
        R"({"type":"productPages.delete","projectId":"7","pageId":"p1","approval":"delete it"})",
        R"({"type":"productPages.publish","projectId":"7","pageIds":["p1"],"dryRun":true,"approval":"ok go"})",
        R"({"type":"creative.generate","projectId":"7","captions":0,"event":true,"directions":"d","ai":"grok"})",
        R"({"type":"mcp.install","client":"windsurf"})",
        R"({"type":"mcp.uninstall","client":"claude_desktop"})",
        R"({"type":"mcp.http.set","enabled":true,"port":8080})",
        R"({"type":"mcp.http.rotate"})",
        R"({"type":"updates.check"})",
        R"({"type":"updates.install"})",
        R"({"type":"feedback.send","kind":"bug","message":"m","email":"a@b.c","screenshot":"data:x","diagnostics":true})",
    };
    for (std::string_view text : samples) {
        const Action original = read_ok(text);
        const Value encoded = encode_action(original);
        EXPECT_EQ(encoded.members().size(), action_field_count(original.kind()) + 1) << text;
        for (const auto& m : encoded.members()) EXPECT_FALSE(m.value.is_null()) << m.key;
        auto from_object = read_action(encoded);
        ASSERT_TRUE(from_object.has_value()) << to_text(encoded) << from_object.error().message;
        EXPECT_EQ(*from_object, original) << text;
        Value array = Value::array();
        for (const auto& m : encoded.members()) array.push(m.value);
        auto from_array = read_action(array);
        ASSERT_TRUE(from_array.has_value()) << text << ": " << from_array.error().message;
        EXPECT_EQ(*from_array, original) << text;
    }
}

}  // namespace
}  // namespace vorlaquin::engine
