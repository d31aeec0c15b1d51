// Payloads of the optimizer publishing, audit, assistant, connection, job, settings, import,
// export, AI, alert, change-marker, next-action and review commands, and how the encoder writes
// them (secrets masked, decimals and percentages by their rules).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "action_test_support.hpp"
#include "vorlaquin/engine/wire/action.hpp"

namespace vorlaquin::engine {
namespace {

using testing::ErrorCase;
using wire::Value;

using testing::error_of;
using testing::parse;
using testing::payload_of;
using testing::read_ok;

const Value& member(const Value& object, std::string_view key) {
    for (const auto& m : object.members()) {
        if (m.key == key) return m.value;
    }
    ADD_FAILURE() << "no member " << key << " in " << to_text(object);
    static const Value none;
    return none;
}

// The array form of an encoded command: its name, then its fields in the encoder's order, which
// is the declaration order.
Value as_array(const Value& encoded) {
    Value out = Value::array();
    for (const auto& m : encoded.members()) out.push(m.value);
    return out;
}

const std::string kProviders =
    "expected one of `claude_code`, `codex`, `opencode`, `ollama`, `gemini`, `cursor`, `grok`, "
    "`antigravity`, `anthropic_api`, `openrouter`";

TEST(WireActionPayloads, OptimizerPublishingCommands) {
    const auto all = payload_of<OptimizerReview>(R"({"type":"optimizer.review","projectId":"12"})");
    EXPECT_EQ(all.parts, std::nullopt);
    EXPECT_EQ(all, payload_of<OptimizerReview>(
                       R"({"type":"optimizer.review","projectId":"12","parts":null})"));
    EXPECT_EQ(payload_of<OptimizerReview>(
                  R"({"type":"optimizer.review","projectId":"12","parts":["names","copy"]})")
                  .parts,
              (std::vector{ReviewPart::names, ReviewPart::copy}));
    const auto publish = payload_of<OptimizerPublish>(
        R"({"type":"optimizer.publish","projectId":"12","approval":"yes please","owner":1})");
    EXPECT_EQ(publish, OptimizerPublish{"12"});
    EXPECT_EQ(
        payload_of<OptimizerPublish>(R"({"type":"optimizer.publish","projectId":"12","fields":[]})")
            .fields,
        std::vector<std::string>{});
    EXPECT_EQ(payload_of<OptimizerCopySet>(
                  R"({"type":"optimizer.copy.set","projectId":"1","publishDescription":null})"),
              OptimizerCopySet{"1"});
    EXPECT_EQ(payload_of<OptimizerLinksSet>(R"(["optimizer.links.set","12"])"),
              OptimizerLinksSet{"12"});
    EXPECT_EQ(payload_of<OptimizerExport>(
                  R"({"type":"optimizer.export","projectId":"1","format":{"fastlane":null}})")
                  .format,
              ExportFormat::fastlane);
    EXPECT_EQ(
        payload_of<OptimizerLocalePick>(
            R"({"type":"optimizer.locale.pick","projectId":" 12 ","locale":"de","keyword":"k","phrase":"p"})")
            .project_id,
        " 12 ");

    const ErrorCase cases[] = {
        {R"({"type":"optimizer.review","projectId":"12","parts":["Names"]})",
         "unknown variant `Names`, expected one of `names`, `keywords`, `copy`"},
        {R"({"type":"optimizer.review","projectId":"12","parts":[0]})",
         "invalid type: integer `0`, expected string or map"},
        {R"({"type":"optimizer.review","projectId":"12","parts":"names"})",
         "invalid type: string \"names\", expected a sequence"},
        {R"({"type":"optimizer.copy.set","projectId":"1","publishDescription":"true"})",
         "invalid type: string \"true\", expected a boolean"},
        {R"({"type":"optimizer.links.set","projectId":"1","allLanguages":1})",
         "invalid type: integer `1`, expected a boolean"},
        {R"({"type":"optimizer.copy.rewrite","projectId":"1","ai":"Ollama"})",
         "unknown variant `Ollama`, " + kProviders},
        {R"({"type":"optimizer.copy.rewrite","projectId":"1","fields":["title"]})",
         "unknown variant `title`, expected `description` or `promotional_text`"},
        {R"({"type":"optimizer.export","projectId":"1"})", "missing field `format`"},
        {R"({"type":"optimizer.export","projectId":"1","format":"XLSX"})",
         "unknown variant `XLSX`, expected one of `csv`, `xlsx`, `json`, `fastlane`"},
        {R"({"type":"optimizer.export","projectId":"1","format":null})",
         "invalid type: null, expected string or map"},
        {R"({"type":"optimizer.locale.pick","projectId":12,"locale":"de","keyword":"k","phrase":"p"})",
         "invalid type: integer `12`, expected a string"},
        {R"(["optimizer.name.upload","12","de-DE"])",
         "invalid length 2, expected struct variant Action::OptimizerNameUpload with 3 elements"},
        {R"(["optimizer.locale.pick","12","de","k"])",
         "invalid length 3, expected struct variant Action::OptimizerLocalePick with 4 elements"},
        {R"(["optimizer.clear"])",
         "invalid length 0, expected struct variant Action::OptimizerClear with 1 element"},
        {R"(["optimizer.export","1"])",
         "invalid length 1, expected struct variant Action::OptimizerExport with 2 elements"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.expected) << c.text;
}

TEST(WireActionPayloads, AuditAndAssistantCommands) {
    EXPECT_EQ(payload_of<AuditRun>(R"({"type":"audit.run","projectId":"7"})"),
              payload_of<AuditRun>(R"(["audit.run","7"])"));
    EXPECT_EQ(payload_of<AuditRun>(R"({"type":"audit.run","projectId":"7","options":{}})").options,
              AuditRunOptions{});
    EXPECT_EQ(payload_of<AuditRun>(R"(["audit.run","7",[["de"]]])").options,
              AuditRunOptions{.countries = std::vector<std::string>{"de"}});
    EXPECT_EQ(payload_of<AuditDismiss>(R"(["audit.dismiss","7","123"])"),
              (AuditDismiss{"7", "123", {}, {}}));

    const auto added = payload_of<AuditCompetitorAdd>(
        R"({"type":"audit.competitorAdd","projectId":"7","appId":"123","rating":4,"ratingCount":1200})");
    EXPECT_EQ(added.rating, 4.0f);
    EXPECT_EQ(added.rating_count, 1200u);
    EXPECT_EQ(added.name, std::nullopt);
    EXPECT_EQ(added.installs, std::nullopt);
    const auto huge = payload_of<AuditCompetitorAdd>(
        R"({"type":"audit.competitorAdd","projectId":"7","appId":"1","rating":1e39})");
    ASSERT_TRUE(huge.rating.has_value());
    EXPECT_TRUE(std::isinf(*huge.rating));
    EXPECT_TRUE(member(encode_action(Action{huge}), "rating").is_null());

    EXPECT_EQ(
        payload_of<AssistantAsk>(
            R"({"type":"assistant.ask","projectId":"7","text":"x","scope":{"optimizer":null}})")
            .scope,
        AssistantScope::optimizer);
    EXPECT_EQ(payload_of<AssistantAsk>(
                  R"({"type":"assistant.ask","projectId":"7","text":"   ","scope":"keywords"})")
                  .text,
              "   ");
    EXPECT_EQ(payload_of<AssistantClear>(
                  R"({"type":"assistant.clear","projectId":"7","scope":"keywords"})"),
              AssistantClear{"7"});
    EXPECT_EQ(
        payload_of<AssistantApply>(R"({"type":"assistant.apply","projectId":"7","messageId":"12"})")
            .action_ids,
        std::nullopt);
    EXPECT_EQ(payload_of<AssistantApply>(
                  R"({"type":"assistant.apply","projectId":"7","messageId":"12","actionIds":[]})")
                  .action_ids,
              std::vector<std::string>{});

    const ErrorCase cases[] = {
        {R"(["audit.run"])",
         "invalid length 0, expected struct variant Action::AuditRun with 2 elements"},
        {R"({"type":"audit.run","projectId":7})", "invalid type: integer `7`, expected a string"},
        {R"({"type":"audit.run","projectId":"7","options":true})",
         "invalid type: boolean `true`, expected struct AuditRunOptions"},
        {R"({"type":"audit.run","projectId":"7","options":{"refetch":null}})",
         "invalid type: null, expected a boolean"},
        {R"(["audit.dismiss","7"])",
         "invalid length 1, expected struct variant Action::AuditDismiss with 4 elements"},
        {R"({"type":"audit.competitorAdd","projectId":"7","appId":"1","ratingCount":1200.0})",
         "invalid type: floating point `1200.0`, expected u64"},
        {R"({"type":"audit.competitorAdd","projectId":"7","appId":"1","installs":-1})",
         "invalid value: integer `-1`, expected u64"},
        {R"({"type":"audit.competitorAdd","projectId":"7","appId":"1","rating":"4.5"})",
         "invalid type: string \"4.5\", expected f32"},
        {R"(["audit.competitorAdd","7"])",
         "invalid length 1, expected struct variant Action::AuditCompetitorAdd with 11 elements"},
        {R"({"type":"assistant.ask","projectId":"7","text":"more ideas"})",
         "missing field `scope`"},
        {R"({"type":"assistant.ask","projectId":"7","text":"x","scope":"Keywords"})",
         "unknown variant `Keywords`, expected `keywords` or `optimizer`"},
        {R"({"type":"assistant.ask","projectId":"7","text":"x","scope":"keywords","ai":3})",
         "invalid type: integer `3`, expected string or map"},
        {R"(["assistant.ask","7","x"])",
         "invalid length 2, expected struct variant Action::AssistantAsk with 4 elements"},
        {R"({"type":"assistant.apply","projectId":"7","messageId":12})",
         "invalid type: integer `12`, expected a string"},
        {R"({"type":"assistant.apply","projectId":"7","messageId":"12","actionIds":[1]})",
         "invalid type: integer `1`, expected a string"},
        {R"(["assistant.dismiss","7","12",["c1"],"x"])",
         "invalid length 4, expected 3 elements in sequence"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.expected) << c.text;
}

TEST(WireActionPayloads, ConnectionJobSettingsAndAiCommands) {
    for (std::string_view settings : {"null", "5", R"("x")", "[1]", "{}", R"({"checkHour":7})"}) {
        const std::string text =
            R"({"type":"settings.save","settings":)" + std::string(settings) + "}";
        EXPECT_EQ(payload_of<SettingsSave>(text).settings, parse(settings)) << text;
    }
    // Raw JSON is kept as sent, member order and repeats included.
    const auto raw = payload_of<SettingsSave>(
        R"({"type":"settings.save","settings":{"b":1,"a":{"z":1,"y":2},"b":2}})");
    EXPECT_EQ(to_text(raw.settings), R"({"b":1,"a":{"z":1,"y":2},"b":2})");

    EXPECT_EQ(payload_of<JobResume>(R"({"type":"job.resume","jobId":"4"})"),
              payload_of<JobResume>(R"(["job.resume","4"])"));
    EXPECT_EQ(
        payload_of<JobResume>(R"({"type":"job.resume","jobId":"4","provider":{"codex":null}})")
            .provider,
        AiProviderId::codex);
    EXPECT_EQ(payload_of<JobStop>(R"({"type":"job.stop","jobId":"  42 "})").job_id, "  42 ");
    EXPECT_EQ(payload_of<ImportFile>(R"(["import.file","","astro"])"),
              (ImportFile{"", ImportFormat::astro}));
    EXPECT_EQ(
        payload_of<ExportBoard>(R"({"type":"export.board","projectId":"1","format":"fastlane"})")
            .format,
        ExportFormat::fastlane);
    EXPECT_EQ(payload_of<AiSelect>(R"(["ai.select","codex"])"), AiSelect{AiProviderId::codex});
    EXPECT_EQ(read_ok(R"({"type":"ai.calls.clear","x":1})").kind(), ActionKind::ai_calls_clear);

    const ErrorCase cases[] = {
        {R"(["ai.calls.clear",1])", "invalid length 1, expected 0 elements in sequence"},
        {R"({"type":"settings.save"})", "missing field `settings`"},
        {R"(["settings.save"])",
         "invalid length 0, expected struct variant Action::SettingsSave with 1 element"},
        {R"({"type":"job.resume","jobId":"4","provider":"Codex"})",
         "unknown variant `Codex`, " + kProviders},
        {R"({"type":"job.resume","jobId":"4","provider":1})",
         "invalid type: integer `1`, expected string or map"},
        {R"({"type":"job.stop","jobId":42})", "invalid type: integer `42`, expected a string"},
        {R"(["import.file","/tmp/x.csv"])",
         "invalid length 1, expected struct variant Action::ImportFile with 6 elements"},
        {R"({"type":"import.file","path":"p","format":"json"})",
         "unknown variant `json`, expected `astro` or `csv`"},
        {R"({"type":"import.file","path":"p","format":"csv","preview":"yes"})",
         "invalid type: string \"yes\", expected a boolean"},
        {R"({"type":"export.history","projectId":"1","format":"CSV"})",
         "unknown variant `CSV`, expected one of `csv`, `xlsx`, `json`, `fastlane`"},
        {R"(["console.connect","apple"])",
         "invalid length 1, expected struct variant Action::ConsoleConnect with 2 elements"},
        {R"({"type":"popularity.disconnect","source":"Apple_ads"})",
         "unknown variant `Apple_ads`, expected one of `apple_ads`, `google_ads_planner`, "
         "`imported`"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.expected) << c.text;
}

// Credentials and keys never reach an error text or an encoded command.
TEST(WireActionPayloads, SecretsStayOutOfErrorsAndEncoding) {
    constexpr std::string_view kPem = "-----BEGIN PRIVATE KEY-----MIGH";
    const ErrorCase cases[] = {
        {R"({"type":"console.connect","store":"apple","credentials":"-----BEGIN PRIVATE KEY-----MIGH"})",
         "invalid type: string, expected internally tagged enum ConsoleCredentials"},
        {R"({"type":"console.connect","store":"apple","credentials":["apple","k","i"]})",
         "invalid length 2, expected struct variant ConsoleCredentials::Apple with 4 elements"},
        {R"({"type":"console.connect","store":"apple","credentials":{"store":"apple","keyId":"k","issuerId":"i","privateKeyPem":5}})",
         "invalid type: integer, expected a string"},
        {R"({"type":"popularity.connect","source":"apple_ads","credentials":7})",
         "invalid type: integer, expected internally tagged enum PopularityCredentials"},
        {R"({"type":"popularity.connect","source":"apple_ads","credentials":["apple_ads","c","t","k"]})",
         "invalid length 3, expected struct variant PopularityCredentials::AppleAds with 5 "
         "elements"},
        {R"({"type":"popularity.connect","source":"apple_ads","credentials":{"source":"-----BEGIN PRIVATE KEY-----MIGH"}})",
         "unknown variant, expected one of `apple_ads`, `google_ads_planner`, `imported`"},
        {R"({"type":"ai.key.set","provider":"openrouter","key":12345678901234567890})",
         "invalid type: integer, expected a string"},
        {R"({"type":"alerts.channels.save","slackWebhook":["https://hooks.slack.com/x"],"email":true,"digest":"daily"})",
         "invalid type: sequence, expected a string"},
    };
    for (const auto& c : cases) {
        const std::string got = error_of(c.text);
        EXPECT_EQ(got, c.expected) << c.text;
        EXPECT_EQ(got.find(kPem), std::string::npos);
    }

    const Action connect = read_ok(
        R"({"type":"console.connect","store":"apple","credentials":{"store":"apple","keyId":"K","issuerId":"I","privateKeyPem":"-----BEGIN PRIVATE KEY-----MIGH"}})");
    const auto& key =
        std::get<AppleConsoleKey>(std::get<ConsoleConnect>(connect.value).credentials.value);
    EXPECT_EQ(key.private_key_pem.expose(), kPem);
    EXPECT_EQ(to_text(encode_action(connect)),
              R"({"type":"console.connect","store":"apple","credentials":{"store":"apple",)"
              R"("keyId":"K","issuerId":"I","privateKeyPem":"***","label":null}})");

    const Action api_key =
        read_ok(R"({"type":"ai.key.set","provider":"anthropic_api","key":"sk-ant-secret-123"})");
    EXPECT_EQ(std::get<AiKeySet>(api_key.value).key.expose(), "sk-ant-secret-123");
    EXPECT_EQ(to_text(encode_action(api_key)),
              R"({"type":"ai.key.set","provider":"anthropic_api","key":"***"})");
    EXPECT_EQ(action_wire_name(api_key), "ai.key.set");

    const Action hook = read_ok(
        R"({"type":"alerts.channels.save","slackWebhook":"https://hooks.slack.com/services/T/B/x","email":false,"digest":"instant"})");
    EXPECT_EQ(
        to_text(encode_action(hook)),
        R"({"type":"alerts.channels.save","slackWebhook":"***","email":false,"digest":"instant"})");
    const Action planner = read_ok(
        R"(["popularity.connect","google_ads_planner",{"source":"google_ads_planner","customerId":"1","refreshToken":"rt-secret","oauthClientSecret":"cs-secret"}])");
    const std::string planner_text = to_text(encode_action(planner));
    EXPECT_EQ(planner_text.find("secret"), std::string::npos) << planner_text;
}

TEST(WireActionPayloads, AlertMarkerActionAndReviewCommands) {
    EXPECT_EQ(payload_of<AlertsRead>(R"({"type":"alerts.read","ids":null})").ids, std::nullopt);
    EXPECT_EQ(payload_of<AlertsRead>(R"({"type":"alerts.read","ids":[]})").ids,
              std::vector<std::string>{});
    EXPECT_EQ(read_ok(R"({"type":"alerts.clear","ids":["1"]})").kind(), ActionKind::alerts_clear);
    EXPECT_EQ(read_ok(R"(["listing_changes.read"])").kind(), ActionKind::listing_changes_read);
    const auto keep =
        payload_of<AlertChannelsSave>(R"(["alerts.channels.save",null,true,"daily"])");
    EXPECT_EQ(keep, payload_of<AlertChannelsSave>(
                        R"({"type":"alerts.channels.save","email":true,"digest":"daily"})"));
    EXPECT_EQ(keep.slack_webhook, std::nullopt);
    EXPECT_EQ(
        payload_of<AlertChannelsSave>(
            R"({"type":"alerts.channels.save","slackWebhook":"  ","email":true,"digest":"daily"})")
            .slack_webhook,
        wire::SecretText("  "));

    for (std::string_view days : {"0", "1", "365", "366", "4294967295"}) {
        const std::string text =
            R"({"type":"actions.setStatus","id":"fp","status":"snoozed","snoozeDays":)" +
            std::string(days) + "}";
        EXPECT_EQ(payload_of<ActionsSetStatus>(text).snooze_days, std::stoul(std::string(days)));
    }
    EXPECT_EQ(payload_of<ActionsSetStatus>(R"(["actions.setStatus","fp","resolved"])"),
              (ActionsSetStatus{"fp", ActionStatus::resolved, {}}));
    EXPECT_EQ(payload_of<ChangeAdd>(R"(["change.add","1"," 2026-01-02 ","new screenshots"])").day,
              " 2026-01-02 ");
    EXPECT_EQ(payload_of<ReviewsSettings>(
                  R"({"type":"reviews.settings","projectId":"1","supportUrl":""})")
                  .support_url,
              "");
    EXPECT_EQ(payload_of<RivalReviewsFetch>(R"(["rival_reviews.fetch","12"])").country,
              std::nullopt);

    const ErrorCase cases[] = {
        {R"(["alerts.channels.save"])",
         "invalid length 1, expected struct variant Action::AlertChannelsSave with 3 elements"},
        {R"(["alerts.channels.save","https://hooks.slack.com/x"])",
         "invalid length 1, expected struct variant Action::AlertChannelsSave with 3 elements"},
        {R"({"type":"alerts.channels.save"})", "missing field `email`"},
        {R"({"type":"alerts.channels.save","email":true})", "missing field `digest`"},
        {R"({"type":"alerts.channels.save","email":null,"digest":"daily"})",
         "invalid type: null, expected a boolean"},
        {R"({"type":"alerts.channels.save","email":"yes","digest":"daily"})",
         "invalid type: string \"yes\", expected a boolean"},
        {R"({"type":"alerts.channels.save","email":true,"digest":"weekly"})",
         "unknown variant `weekly`, expected `instant` or `daily`"},
        {R"({"type":"alerts.channels.test","channel":"sms"})",
         "unknown variant `sms`, expected `slack` or `email`"},
        {R"(["alerts.read",["1"],2])", "invalid length 2, expected 1 element in sequence"},
        {R"({"type":"alerts.read","ids":"5"})", "invalid type: string \"5\", expected a sequence"},
        {R"({"type":"alerts.read","ids":[5]})", "invalid type: integer `5`, expected a string"},
        {R"({"type":"actions.setStatus","id":"fp","status":"snoozed","snoozeDays":-1})",
         "invalid value: integer `-1`, expected u32"},
        {R"({"type":"actions.setStatus","id":"fp","status":"snoozed","snoozeDays":1.5})",
         "invalid type: floating point `1.5`, expected u32"},
        {R"({"type":"actions.setStatus","id":"fp","status":"later"})",
         "unknown variant `later`, expected one of `open`, `snoozed`, `done`, `dismissed`, "
         "`resolved`"},
        {R"({"type":"actions.setStatus","id":"fp"})", "missing field `status`"},
        {R"({"type":"change.add","label":"x"})", "missing field `projectId`"},
        {R"({"type":"change.add","projectId":"1","label":"x"})", "missing field `day`"},
        {R"(["change.remove"])",
         "invalid length 0, expected struct variant Action::ChangeRemove with 1 element"},
        {R"({"type":"analytics.connect","projectId":"1"})", "missing field `bucket`"},
        {R"({"type":"analytics.refresh","projectId":12})",
         "invalid type: integer `12`, expected a string"},
        {R"({"type":"reviews.settings","projectId":"1","supportUrl":null})",
         "invalid type: null, expected a string"},
        {R"({"type":"reviews.draft","projectId":"1","reviewId":"r","ai":"Codex"})",
         "unknown variant `Codex`, " + kProviders},
        {R"(["reviews.draft","12"])",
         "invalid length 1, expected struct variant Action::ReviewsDraft with 4 elements"},
        {R"(["reviews.reply","12","r1"])",
         "invalid length 2, expected struct variant Action::ReviewsReply with 3 elements"},
        {R"(["reviews.sync"])",
         "invalid length 0, expected struct variant Action::ReviewsSync with 1 element"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.expected) << c.text;
}

TEST(WireActionPayloads, EncoderDecimalsOptionsAndPercentages) {
    EXPECT_EQ(to_text(encode_action(Action{AuditRun{"7", {}}})),
              R"({"type":"audit.run","projectId":"7","options":null})");
    const Value options =
        member(encode_action(Action{AuditRun{"7", AuditRunOptions{}}}), "options");
    EXPECT_EQ(to_text(options),
              R"({"countries":null,"refetch":false,"moreKeywords":false,"recheck":false,)"
              R"("note":null,"ai":null,"useAi":true})");

    AuditCompetitorAdd nan{"7", "1"};
    nan.rating = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(member(encode_action(Action{nan}), "rating").is_null());

    PricingPlanPatch patch;
    patch.floor_pct = PriceShare{0.0125};
    patch.ceiling_pct = PriceShare{-0.0001};
    const Value plan = member(encode_action(Action{PricingPlanSet{"1", patch}}), "patch");
    EXPECT_EQ(to_text(member(plan, "floorPct")), "1.3");
    EXPECT_EQ(to_text(member(plan, "ceilingPct")), "0.0");
    EXPECT_TRUE(member(plan, "method").is_null());

    AdsCampaignDraft draft;
    draft.bid = std::numeric_limits<double>::infinity();
    const Value ads = member(encode_action(Action{AdsCampaignCreate{"1", draft, "ok!"}}), "draft");
    EXPECT_TRUE(member(ads, "bid").is_null());
}

// Every command of these families, given whole, reads back from its encoded object and from the
// array of the encoded values.
TEST(WireActionPayloads, RoundTrips) {
    const std::string_view samples[] = {
        R"({"type":"optimizer.locale.pick","projectId":"1","locale":"de","keyword":"k","phrase":"p"})",
        R"({"type":"optimizer.clear","projectId":"1"})",
        R"({"type":"optimizer.review","projectId":"1","parts":["keywords"]})",
        R"({"type":"optimizer.review.undo","projectId":"1","changeId":"c3"})",
        R"({"type":"optimizer.undo","projectId":"1"})",
        R"({"type":"optimizer.redo","projectId":"1"})",
        R"({"type":"optimizer.name.upload","projectId":"1","locale":"de-DE","name":"N"})",
        R"({"type":"optimizer.publish","projectId":"1","versionString":"2.0","locales":["de"],"fields":["title"]})",
        R"({"type":"optimizer.copy.set","projectId":"1","description":"d","promotionalText":"p","publishDescription":true,"publishPromotionalText":false,"targetPhrases":["a"]})",
        R"({"type":"optimizer.links.set","projectId":"1","whatsNew":"w","marketingUrl":"m","supportUrl":"s","privacyUrl":"p","contactEmail":"e","allLanguages":true,"publish":false})",
        R"({"type":"optimizer.copy.rewrite","projectId":"1","fields":["promotional_text","description"],"directions":"d","ai":"grok"})",
        R"({"type":"optimizer.export","projectId":"1","format":"json"})",
        R"({"type":"audit.run","projectId":"1","options":{"countries":["de"],"refetch":true,"moreKeywords":true,"recheck":true,"note":"n","ai":"gemini","useAi":false}})",
        R"({"type":"audit.dismiss","projectId":"1","appId":"a","name":"n","iconUrl":"i"})",
        R"({"type":"audit.restore","projectId":"1","appId":"a"})",
        R"({"type":"audit.competitorAdd","projectId":"1","appId":"a","name":"n","subtitle":"s","developer":"d","iconUrl":"i","storeUrl":"u","genre":"g","rating":4.5,"ratingCount":18446744073709551615,"installs":1000})",
        R"({"type":"audit.competitorRemove","projectId":"1","appId":"a"})",
        R"({"type":"assistant.ask","projectId":"1","text":"t","scope":"optimizer","ai":"cursor"})",
        R"({"type":"assistant.clear","projectId":"1"})",
        R"({"type":"assistant.apply","projectId":"1","messageId":"2","actionIds":["c0"]})",
        R"({"type":"assistant.dismiss","projectId":"1","messageId":"2","actionIds":[]})",
        R"({"type":"console.test","accountId":"3"})",
        R"({"type":"console.disconnect","accountId":"3"})",
        R"({"type":"console.packages.add","accountId":"3","packageName":"com.x"})",
        R"({"type":"popularity.connect","source":"imported","credentials":{"source":"imported","fileName":"f.csv","content":"c","store":"google","country":"de"}})",
        R"({"type":"popularity.disconnect","source":"imported"})",
        R"({"type":"job.stop","jobId":"9"})",
        R"({"type":"job.resume","jobId":"9","provider":"openrouter"})",
        R"({"type":"jobs.clear"})",
        R"({"type":"settings.save","settings":{"theme":"dark","alerts":{"x":[1,2.5,null]}}})",
        R"({"type":"import.file","path":"/p","format":"csv","folderId":"2","preview":true,"projectId":"1","store":"google"})",
        R"({"type":"export.board","projectId":"1","format":"xlsx"})",
        R"({"type":"export.history","projectId":"1","format":"csv"})",
        R"({"type":"ai.select","provider":"ollama","model":"m","path":"/usr/bin/ollama"})",
        R"({"type":"ai.test","provider":"codex"})",
        R"({"type":"ai.key.clear","provider":"openrouter"})",
        R"({"type":"ai.calls.clear"})",
        R"({"type":"alerts.read","ids":["1","2"]})",
        R"({"type":"listing_changes.read"})",
        R"({"type":"alerts.clear"})",
        R"({"type":"alerts.channels.test","channel":"email"})",
        R"({"type":"analytics.refresh","projectId":"1"})",
        R"({"type":"analytics.connect","projectId":"1","bucket":"pubsite_prod_rev_1"})",
        R"({"type":"change.add","projectId":"1","day":"2026-01-02","label":"l","note":"n"})",
        R"({"type":"change.update","id":"4","day":"2026-01-02","label":"l","note":"n"})",
        R"({"type":"change.remove","id":"4"})",
        R"({"type":"actions.setStatus","id":"fp","status":"snoozed","snoozeDays":30})",
        R"({"type":"reviews.sync","projectId":"1"})",
        R"({"type":"reviews.draft","projectId":"1","reviewId":"r","directions":"d","ai":"codex"})",
        R"({"type":"reviews.draft.save","projectId":"1","reviewId":"r","text":"t"})",
        R"({"type":"reviews.reply","projectId":"1","reviewId":"r","text":"t"})",
        R"({"type":"reviews.reply.delete","projectId":"1","reviewId":"r"})",
        R"({"type":"reviews.settings","projectId":"1","supportUrl":"https://x.test"})",
        R"({"type":"rival_reviews.fetch","projectId":"1","country":"US"})",
    };
    for (std::string_view text : samples) {
        const Action original = read_ok(text);
        const Value encoded = encode_action(original);
        EXPECT_EQ(encoded.members().size(), action_field_count(original.kind()) + 1) << text;
        for (const auto& m : encoded.members()) EXPECT_FALSE(m.value.is_null()) << m.key;
        auto from_object = read_action(encoded);
        ASSERT_TRUE(from_object.has_value()) << to_text(encoded) << from_object.error().message;
        EXPECT_EQ(*from_object, original) << text;
        auto from_array = read_action(as_array(encoded));
        ASSERT_TRUE(from_array.has_value()) << text << ": " << from_array.error().message;
        EXPECT_EQ(*from_array, original) << text;
    }
}

}  // namespace
}  // namespace vorlaquin::engine
