// The Action envelope (object and array forms, the tag, unit commands), the shared payload rules
// and the encoder, with the project, folder, keyword, check and optimizer-run payloads.
#include <gtest/gtest.h>

#include "action_test_support.hpp"
#include "vorlaquin/engine/wire/action.hpp"

namespace vorlaquin::engine {
namespace {

using wire::Value;

using testing::error_of;
using testing::parse;
using testing::payload_of;
using testing::read_ok;

const Value* find_member(const Value& object, std::string_view key) {
    for (const auto& m : object.members()) {
        if (m.key == key) return &m.value;
    }
    return nullptr;
}

// Every wire name in declaration order, as the unknown-command message lists them.
constexpr std::string_view kAllNames =
    "`project.add`, `project.link`, `project.addAll`, `project.brainstorm`, `project.update`, "
    "`project.markets`, `project.move`, `project.remove`, `project.resync`, `project.pair`, "
    "`project.unpair`, `project.pairDismiss`, `folder.create`, `folder.rename`, `folder.remove`, "
    "`keyword.add`, `keyword.update`, `keyword.hide`, `keyword.remove`, `keyword.avoid`, "
    "`keyword.localize`, `keywords.suggest`, `term.set`, `check.run`, `search_terms.refresh`, "
    "`popularity.fetch`, `optimizer.start`, `optimizer.more`, `optimizer.option.add`, "
    "`optimizer.option.update`, `optimizer.option.remove`, `optimizer.choose`, "
    "`optimizer.localize`, `optimizer.locale.set`, `optimizer.locale.pick`, `optimizer.clear`, "
    "`optimizer.review`, `optimizer.review.undo`, `optimizer.undo`, `optimizer.redo`, "
    "`optimizer.name.upload`, `optimizer.publish`, `optimizer.copy.set`, `optimizer.links.set`, "
    "`optimizer.copy.rewrite`, `optimizer.export`, `audit.run`, `audit.dismiss`, `audit.restore`, "
    "`audit.competitorAdd`, `audit.competitorRemove`, `assistant.ask`, `assistant.clear`, "
    "`assistant.apply`, `assistant.dismiss`, `console.connect`, `console.test`, "
    "`console.disconnect`, `console.packages.add`, `popularity.connect`, "
    "`popularity.disconnect`, `job.stop`, `job.resume`, `jobs.clear`, `settings.save`, "
    "`import.file`, `export.board`, `export.history`, `ai.select`, `ai.test`, `ai.key.set`, "
    "`ai.key.clear`, `ai.calls.clear`, `alerts.read`, `listing_changes.read`, `alerts.clear`, "
    "`alerts.channels.save`, `alerts.channels.test`, `analytics.refresh`, `analytics.connect`, "
    "`change.add`, `change.update`, `change.remove`, `actions.setStatus`, `reviews.sync`, "
    "`reviews.draft`, `reviews.draft.save`, `reviews.reply`, `reviews.reply.delete`, "
    "`reviews.settings`, `rival_reviews.fetch`, `review_apps.add`, `review_apps.remove`, "
    "`review_apps.fetch`, `creative.save`, `screenshots.save`, `screenshots.headings`, "
    "`screenshots.translate`, `screenshots.upload`, `screenshots.slide.set`, "
    "`screenshots.slides.arrange`, `screenshots.theme.set`, `screenshots.image.import`, "
    "`screenshots.render`, `pricing.plan`, `pricing.publish`, `ads.account.select`, "
    "`ads.campaign.create`, `productPages.save`, `productPages.delete`, `productPages.publish`, "
    "`creative.generate`, `mcp.install`, `mcp.uninstall`, `mcp.http.set`, `mcp.http.rotate`, "
    "`updates.check`, `updates.install`, `feedback.send`";

// Payload field counts in declaration order.
constexpr std::size_t kFieldCounts[] = {
    8, 3, 1, 3,  5, 2, 3, 1, 1,  2, 1, 2, 1, 2, 1,                    // project, folder
    5, 2, 2, 1,  4, 2, 3, 3, 3,  2, 2,                                // keyword ... popularity
    4, 3, 3, 3,  2, 3, 6, 3, 4,  1, 2, 2, 1, 1, 3, 4, 6, 8, 4, 2,     // optimizer
    2, 4, 2, 11, 2, 4, 1, 3, 3,                                       // audit, assistant
    2, 1, 1, 2,  2, 1, 1, 2, 0,  1, 6, 2, 2, 3, 1, 2, 1, 0,           // connections ... ai
    1, 0, 0, 3,  1, 1, 2, 4, 4,  1, 3, 1, 4, 3, 3, 2, 2, 2,           // alerts ... rival
    5, 2, 4, 3,  3, 5, 3, 3, 20, 4, 6, 7, 1, 2, 3, 2, 3, 2, 3, 4, 5,  // review apps ... creative
    1, 1, 2, 0,  0, 0, 5,                                             // mcp, updates, feedback
};

TEST(WireAction, NameTableAndVariantNames) {
    ASSERT_EQ(std::size(kActionNames), 119u);
    std::string listed;
    for (std::string_view name : kActionNames) {
        if (!listed.empty()) listed += ", ";
        listed += "`" + std::string(name) + "`";
    }
    EXPECT_EQ(listed, kAllNames);

    ASSERT_EQ(std::size(kFieldCounts), 119u);
    for (std::size_t i = 0; i < 119; ++i) {
        const auto kind = static_cast<ActionKind>(i);
        EXPECT_EQ(action_field_count(kind), kFieldCounts[i]) << kActionNames[i];
        // The variant name capitalises each piece of the wire name, with three exceptions.
        std::string expected;
        const std::string name(kActionNames[i]);
        bool word_start = true;
        for (char c : name) {
            if (c == '.' || c == '_') {
                word_start = true;
                continue;
            }
            expected +=
                word_start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            word_start = false;
        }
        if (name == "alerts.channels.save") expected = "AlertChannelsSave";
        if (name == "alerts.channels.test") expected = "AlertChannelsTest";
        if (name == "pricing.plan") expected = "PricingPlanSet";
        EXPECT_EQ(action_variant_name(kind), expected);
    }
}

TEST(WireAction, EnvelopeErrors) {
    struct Case {
        std::string_view text;
        std::string expected;
    };
    const std::string unknown = ", expected one of " + std::string(kAllNames);
    const Case cases[] = {
        {R"({"id":"5"})", "missing field `type`"},
        {"[]", "missing field `type`"},
        {"null", "invalid type: null, expected internally tagged enum Action"},
        {"true", "invalid type: boolean `true`, expected internally tagged enum Action"},
        {"3", "invalid type: integer `3`, expected internally tagged enum Action"},
        {R"("keyword.remove")",
         "invalid type: string \"keyword.remove\", expected internally tagged enum Action"},
        {R"({"type":5})", "invalid type: integer `5`, expected variant identifier"},
        {R"({"type":3})", "invalid type: integer `3`, expected variant identifier"},
        {R"([3])", "invalid type: integer `3`, expected variant identifier"},
        {R"({"type":null})", "invalid type: null, expected variant identifier"},
        {R"({"type":"Keyword.remove","id":"5"})", "unknown variant `Keyword.remove`" + unknown},
        {R"({"type":"Folder.create"})", "unknown variant `Folder.create`" + unknown},
        {R"({"type":"folder.create "})", "unknown variant `folder.create `" + unknown},
        {R"(["jobs.clear",1])", "invalid length 1, expected 0 elements in sequence"},
        {R"(["mcp.http.rotate",null,null])", "invalid length 2, expected 0 elements in sequence"},
        {R"({"type":"keyword.remove"})", "missing field `id`"},
        {R"({"type":"keyword.remove","id":null})", "invalid type: null, expected a string"},
        {R"({"type":"keyword.remove","id":5})", "invalid type: integer `5`, expected a string"},
        {R"(["keyword.remove"])",
         "invalid length 0, expected struct variant Action::KeywordRemove with 1 element"},
        {R"(["keyword.remove","5","6"])", "invalid length 2, expected 1 element in sequence"},
        {R"(["keyword.update","5"])",
         "invalid length 1, expected struct variant Action::KeywordUpdate with 2 elements"},
        {R"(["folder.rename","7"])",
         "invalid length 1, expected struct variant Action::FolderRename with 2 elements"},
        {R"(["folder.remove","7","8"])", "invalid length 2, expected 1 element in sequence"},
        {R"(["folder.create","Games","extra"])",
         "invalid length 2, expected 1 element in sequence"},
        {R"(["project.move","7"])",
         "invalid length 1, expected struct variant Action::ProjectMove with 3 elements"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.expected) << c.text;
}

TEST(WireAction, TagReaderAlone) {
    EXPECT_EQ(read_action_tag(Value::string("term.set")).value(), ActionKind::term_set);
    EXPECT_EQ(read_action_tag(Value::unsigned_int(5)).error().message,
              "invalid type: integer `5`, expected variant identifier");
    EXPECT_TRUE(
        read_action_tag(Value::string("TERM.SET"))
            .error()
            .message.starts_with(
                "unknown variant `TERM.SET`, expected one of `project.add`, `project.link`, "));
}

TEST(WireAction, UnitCommandsIgnoreMembers) {
    for (std::string_view text :
         {R"({"type":"jobs.clear"})", R"({"type":"jobs.clear","extra":1})",
          R"({"extra":[1,{"x":null}],"type":"jobs.clear"})", R"(["jobs.clear"])"}) {
        EXPECT_EQ(read_ok(text).kind(), ActionKind::jobs_clear) << text;
    }
    EXPECT_EQ(read_ok(R"({"type":"alerts.clear","ids":["1"]})").kind(), ActionKind::alerts_clear);
    // alerts.read is not a unit command: its one field is optional.
    EXPECT_EQ(payload_of<AlertsRead>(R"({"type":"alerts.read"})").ids, std::nullopt);
    EXPECT_EQ(payload_of<AlertsRead>(R"(["alerts.read"])").ids, std::nullopt);
}

TEST(WireAction, MembersAndNumbers) {
    // Unknown members are skipped unread; the last of repeated members wins, `type` included.
    EXPECT_EQ(
        payload_of<KeywordRemove>(R"({"type":"keyword.remove","id":"5","ID":"6","note":[1,2]})").id,
        "5");
    EXPECT_EQ(payload_of<KeywordRemove>(R"({"type":"keyword.remove","id":"5","id":"6"})").id, "6");
    EXPECT_EQ(read_ok(R"({"type":"folder.create","type":"keyword.remove","id":"6"})").kind(),
              ActionKind::keyword_remove);
    EXPECT_EQ(
        payload_of<FolderRename>(R"({"type":"folder.rename","id":"7","name":"G","x":[1]})").name,
        "G");
    EXPECT_EQ(payload_of<KeywordRemove>(R"(["keyword.remove","5"])").id, "5");

    const std::pair<std::string_view, std::string> numbers[] = {
        {R"({"type":"keywords.suggest","projectId":"1","count":4294967296})",
         "invalid value: integer `4294967296`, expected u32"},
        {R"({"type":"keywords.suggest","projectId":"1","count":-1})",
         "invalid value: integer `-1`, expected u32"},
        {R"({"type":"optimizer.more","projectId":"1","count":3.0})",
         "invalid type: floating point `3.0`, expected u32"},
        {R"({"type":"optimizer.more","projectId":"1","count":2.5})",
         "invalid type: floating point `2.5`, expected u32"},
        {R"({"type":"optimizer.more","projectId":"1","count":"3"})",
         "invalid type: string \"3\", expected u32"},
        {R"({"type":"optimizer.more","projectId":"1"})", "missing field `count`"},
        {R"({"type":"search_terms.refresh","projectId":"1","days":7.5})",
         "invalid type: floating point `7.5`, expected u32"},
    };
    for (const auto& [text, expected] : numbers) EXPECT_EQ(error_of(text), expected) << text;
    EXPECT_EQ(payload_of<KeywordsSuggest>(
                  R"({"type":"keywords.suggest","projectId":"1","count":4294967295})")
                  .count,
              4294967295u);
    // A wrong member is reported before a missing one; members are met in key order.
    EXPECT_EQ(error_of(R"({"type":"audit.restore","appId":7})"),
              "invalid type: integer `7`, expected a string");
    EXPECT_EQ(error_of(R"({"type":"keyword.add","section":"x","label":5})"),
              "invalid type: integer `5`, expected a string");
}

TEST(WireAction, ProjectAndKeywordPayloads) {
    const auto add = payload_of<ProjectAdd>(
        R"({"type":"project.add","store":"apple","appIdOrUrl":"123456789","kind":"mine"})");
    EXPECT_EQ(add, payload_of<ProjectAdd>(R"(["project.add","apple","123456789","mine"])"));
    EXPECT_EQ(add.folder_id, std::nullopt);
    EXPECT_EQ(add.markets, std::nullopt);
    EXPECT_EQ(add.ai, std::nullopt);

    const auto update = payload_of<ProjectUpdate>(
        R"({"type":"project.update","id":"7","autoCheck":null,"kind":null})");
    EXPECT_EQ(update, payload_of<ProjectUpdate>(R"(["project.update","7"])"));
    EXPECT_EQ(update.auto_check, std::nullopt);

    EXPECT_EQ(payload_of<ProjectMove>(R"({"type":"project.move","id":"7"})"),
              payload_of<ProjectMove>(R"(["project.move","7",null])"));
    EXPECT_EQ(
        payload_of<ProjectMove>(R"({"type":"project.move","id":"7","folderId":"   "})").folder_id,
        "   ");
    EXPECT_EQ(payload_of<ProjectRemove>(R"({"type":"project.remove","id":" +7 "})").id, " +7 ");
    EXPECT_EQ(
        payload_of<ProjectMarkets>(R"({"type":"project.markets","id":"7","markets":[]})").markets,
        std::vector<std::string>{});
    EXPECT_EQ(payload_of<CheckRun>(R"({"type":"check.run","projectId":"7","markets":[]})").markets,
              std::vector<std::string>{});
    EXPECT_EQ(payload_of<CheckRun>(R"(["check.run","7"])"), (CheckRun{"7", {}, {}}));
    EXPECT_EQ(payload_of<KeywordAvoid>(R"(["keyword.avoid","7","cheap vpn"])").note, std::nullopt);
    EXPECT_EQ(
        payload_of<KeywordAdd>(
            R"({"type":"keyword.add","projectId":"1","label":"a","localize":false,"section":"idea"})"),
        payload_of<KeywordAdd>(
            R"({"type":"keyword.add","projectId":"1","label":"a","localize":false,"section":"idea","market":null})"));

    const std::pair<std::string_view, std::string> errors[] = {
        {R"({"type":"project.add","appIdOrUrl":"123456789"})", "missing field `store`"},
        {R"({"type":"project.add","store":"apple","appIdOrUrl":"x","kind":"brainstorm"})",
         "unknown variant `brainstorm`, expected `mine` or `competitor`"},
        {R"({"type":"project.update","id":"7","autoCheck":"hourly"})",
         "unknown variant `hourly`, expected one of `inherit`, `off`, `daily`, `weekly`, "
         "`biweekly`, `monthly`"},
        {R"({"type":"project.remove","id":7})", "invalid type: integer `7`, expected a string"},
        {R"({"type":"project.remove","projectId":"7"})", "missing field `id`"},
        {R"({"type":"project.markets","id":"7","markets":null})",
         "invalid type: null, expected a sequence"},
        {R"({"type":"keyword.add","projectId":"1","label":"a","localize":false})",
         "missing field `section`"},
        {R"({"type":"keyword.add","projectId":"1","label":"a","localize":"false","section":"idea"})",
         "invalid type: string \"false\", expected a boolean"},
        {R"({"type":"keyword.add","projectId":"1","label":"a","localize":true,"section":"Listing"})",
         "unknown variant `Listing`, expected `listing` or `idea`"},
        {R"({"type":"keyword.hide","id":"1","hidden":null})",
         "invalid type: null, expected a boolean"},
        {R"(["term.set","1","us"])",
         "invalid length 2, expected struct variant Action::TermSet with 3 elements"},
        {R"({"type":"check.run","projectId":"1","markets":"us"})",
         "invalid type: string \"us\", expected a sequence"},
    };
    for (const auto& [text, expected] : errors) EXPECT_EQ(error_of(text), expected) << text;
}

TEST(WireAction, OptimizerRunPayloads) {
    const auto start = payload_of<OptimizerStart>(
        R"({"type":"optimizer.start","projectId":"1","locale":"en-US"})");
    EXPECT_EQ(
        start,
        payload_of<OptimizerStart>(
            R"({"type":"optimizer.start","projectId":"1","locale":"en-US","directions":null,"ai":null})"));
    EXPECT_EQ(start, payload_of<OptimizerStart>(R"(["optimizer.start","1","en-US"])"));
    EXPECT_EQ(
        payload_of<OptimizerStart>(
            R"({"type":"optimizer.start","projectId":"1","locale":"en-US","ai":{"ollama":null}})")
            .ai,
        AiProviderId::ollama);
    EXPECT_EQ(payload_of<OptimizerLocalize>(R"(["optimizer.localize","1"])"),
              OptimizerLocalize{"1"});
    EXPECT_EQ(payload_of<OptimizerLocalize>(
                  R"({"type":"optimizer.localize","projectId":"1","locales":[]})")
                  .locales,
              std::vector<std::string>{});
    EXPECT_EQ(payload_of<OptimizerOptionAdd>(
                  R"({"type":"optimizer.option.add","projectId":"1","listing":{"locale":"en-US"}})")
                  .listing.locale,
              "en-US");
    EXPECT_EQ(payload_of<OptimizerLocaleSet>(
                  R"({"type":"optimizer.locale.set","projectId":"1","locale":"EN-us","fields":{}})")
                  .fields,
              ListingPatch{});

    const std::string providers =
        "expected one of `claude_code`, `codex`, `opencode`, `ollama`, `gemini`, `cursor`, "
        "`grok`, `antigravity`, `anthropic_api`, `openrouter`";
    const std::pair<std::string_view, std::string> errors[] = {
        {R"({"type":"optimizer.start","projectId":"1","locale":"en-US","ai":"Ollama"})",
         "unknown variant `Ollama`, " + providers},
        {R"({"type":"optimizer.start","projectId":"1","locale":"en-US","ai":3})",
         "invalid type: integer `3`, expected string or map"},
        {R"(["optimizer.start","1"])",
         "invalid length 1, expected struct variant Action::OptimizerStart with 4 elements"},
        {R"({"type":"optimizer.choose","projectId":"1","optionId":"o","corePhrases":null})",
         "invalid type: null, expected a sequence"},
        {R"({"type":"optimizer.localize","projectId":"1","scope":"All"})",
         "unknown variant `All`, expected `markets` or `all`"},
        {R"({"type":"optimizer.localize","projectId":"1","scope":1})",
         "invalid type: integer `1`, expected string or map"},
        {R"({"type":"optimizer.localize","projectId":"1","remaining":"true"})",
         "invalid type: string \"true\", expected a boolean"},
        {R"({"type":"optimizer.option.add","projectId":"1","listing":{"title":"t"}})",
         "missing field `locale`"},
        {R"(["optimizer.locale.set","1","en-US"])",
         "invalid length 2, expected struct variant Action::OptimizerLocaleSet with 3 elements"},
        {R"({"type":"optimizer.start","projectId":1,"locale":"en-US"})",
         "invalid type: integer `1`, expected a string"},
    };
    for (const auto& [text, expected] : errors) EXPECT_EQ(error_of(text), expected) << text;
}

// One sample of each project, folder, keyword, check and optimizer-run command with every field
// given: object and array forms read alike, and the encoded object reads back to the same value.
TEST(WireAction, RoundTripsEveryFieldInBothForms) {
    struct Sample {
        std::string_view object;
        std::string_view array;
    };
    const Sample samples[] = {
        {R"({"type":"project.add","store":"google","appIdOrUrl":"com.x","kind":"competitor","folderId":"3","markets":["us","de"],"brief":"b","mainLocale":"de-DE","ai":"codex"})",
         R"(["project.add","google","com.x","competitor","3",["us","de"],"b","de-DE","codex"])"},
        {R"({"type":"project.link","id":"7","appIdOrUrl":"123","kind":"mine"})",
         R"(["project.link","7","123","mine"])"},
        {R"({"type":"project.addAll","store":"apple"})", R"(["project.addAll","apple"])"},
        {R"({"type":"project.brainstorm","store":"google","brief":"budget app","markets":["fr"]})",
         R"(["project.brainstorm","google","budget app",["fr"]])"},
        {R"({"type":"project.update","id":"7","name":"N","brief":"B","autoCheck":"weekly","kind":"competitor"})",
         R"(["project.update","7","N","B","weekly","competitor"])"},
        {R"({"type":"project.markets","id":"7","markets":["us"]})",
         R"(["project.markets","7",["us"]])"},
        {R"({"type":"project.move","id":"7","folderId":"2","beforeId":"9"})",
         R"(["project.move","7","2","9"])"},
        {R"({"type":"project.remove","id":"7"})", R"(["project.remove","7"])"},
        {R"({"type":"project.resync","id":"7"})", R"(["project.resync","7"])"},
        {R"({"type":"project.pair","id":"7","otherId":"8"})", R"(["project.pair","7","8"])"},
        {R"({"type":"project.unpair","id":"7"})", R"(["project.unpair","7"])"},
        {R"({"type":"project.pairDismiss","id":"7","otherId":"8"})",
         R"(["project.pairDismiss","7","8"])"},
        {R"({"type":"folder.create","name":"Games"})", R"(["folder.create","Games"])"},
        {R"({"type":"folder.rename","id":"4","name":"Apps"})", R"(["folder.rename","4","Apps"])"},
        {R"({"type":"folder.remove","id":"4"})", R"(["folder.remove","4"])"},
        {R"({"type":"keyword.add","projectId":"1","label":"photo editor","localize":true,"section":"listing","market":"us"})",
         R"(["keyword.add","1","photo editor",true,"listing","us"])"},
        {R"({"type":"keyword.update","id":"5","label":"x"})", R"(["keyword.update","5","x"])"},
        {R"({"type":"keyword.hide","id":"5","hidden":true})", R"(["keyword.hide","5",true])"},
        {R"({"type":"keyword.remove","id":"5"})", R"(["keyword.remove","5"])"},
        {R"({"type":"keyword.avoid","projectId":"1","phrase":"p","note":"rival","remove":false})",
         R"(["keyword.avoid","1","p","rival",false])"},
        {R"({"type":"keyword.localize","id":"5","markets":["de","fr"]})",
         R"(["keyword.localize","5",["de","fr"]])"},
        {R"({"type":"keywords.suggest","projectId":"1","count":4294967295,"hint":"h"})",
         R"(["keywords.suggest","1",4294967295,"h"])"},
        {R"({"type":"term.set","keywordId":"5","market":"de","phrase":"foto"})",
         R"(["term.set","5","de","foto"])"},
        {R"({"type":"check.run","projectId":"1","markets":["us"],"force":true})",
         R"(["check.run","1",["us"],true])"},
        {R"({"type":"search_terms.refresh","projectId":"1","days":90})",
         R"(["search_terms.refresh","1",90])"},
        {R"({"type":"popularity.fetch","projectId":"1","markets":["us"]})",
         R"(["popularity.fetch","1",["us"]])"},
        {R"({"type":"optimizer.start","projectId":"1","locale":"en-US","directions":"d","ai":"openrouter"})",
         R"(["optimizer.start","1","en-US","d","openrouter"])"},
        {R"({"type":"optimizer.more","projectId":"1","count":3,"directions":"d"})",
         R"(["optimizer.more","1",3,"d"])"},
        {R"({"type":"optimizer.option.add","projectId":"1","listing":{"locale":"en-US","title":"T","subtitle":"S","keywords":"k","shortDescription":"sd","description":"D","promotionalText":"P"},"label":"L"})",
         R"(["optimizer.option.add","1",["en-US","T","S","k","sd","D","P"],"L"])"},
        {R"({"type":"optimizer.option.update","projectId":"1","optionId":"opt-2","listing":{"locale":"en-US","title":"T","subtitle":"S","keywords":"k","shortDescription":"sd","description":"D","promotionalText":"P"}})",
         R"(["optimizer.option.update","1","opt-2",["en-US","T","S","k","sd","D","P"]])"},
        {R"({"type":"optimizer.option.remove","projectId":"1","optionId":"opt-2"})",
         R"(["optimizer.option.remove","1","opt-2"])"},
        {R"({"type":"optimizer.choose","projectId":"1","optionId":"opt-1","corePhrases":["a","b"]})",
         R"(["optimizer.choose","1","opt-1",["a","b"]])"},
        {R"({"type":"optimizer.localize","projectId":"1","locales":["de-DE"],"directions":"d","remaining":true,"scope":"all","redoEdited":false})",
         R"(["optimizer.localize","1",["de-DE"],"d",true,"all",false])"},
        {R"({"type":"optimizer.locale.set","projectId":"1","locale":"de-DE","fields":{"title":"T","subtitle":"S","keywords":"k","shortDescription":"sd","description":"","promotionalText":"P"}})",
         R"(["optimizer.locale.set","1","de-DE",["T","S","k","sd","","P"]])"},
    };
    for (const auto& s : samples) {
        const Action from_object = read_ok(s.object);
        const Action from_array = read_ok(s.array);
        EXPECT_EQ(from_object, from_array) << s.object;
        const Value encoded = encode_action(from_object);
        ASSERT_TRUE(encoded.is_object());
        EXPECT_EQ(encoded.members().size(), action_field_count(from_object.kind()) + 1)
            << to_text(encoded);
        EXPECT_EQ(encoded.members().front().key, "type");
        for (const auto& m : encoded.members()) EXPECT_FALSE(m.value.is_null()) << m.key;
        auto again = read_action(encoded);
        ASSERT_TRUE(again.has_value()) << to_text(encoded) << ": " << again.error().message;
        EXPECT_EQ(*again, from_object) << to_text(encoded);
    }
}

TEST(WireAction, EncoderWritesNoneAsNull) {
    const Value suggest = encode_action(Action{KeywordsSuggest{"1", {}, {}}});
    EXPECT_EQ(to_text(suggest),
              R"({"type":"keywords.suggest","projectId":"1","count":null,"hint":null})");
    EXPECT_EQ(to_text(encode_action(Action{McpHttpRotate{}})), R"({"type":"mcp.http.rotate"})");
    const Value add = encode_action(Action{OptimizerOptionAdd{"1", {.locale = "en-US"}, {}}});
    EXPECT_EQ(to_text(*find_member(add, "listing")),
              R"({"locale":"en-US","title":null,"subtitle":null,"keywords":null,)"
              R"("shortDescription":null,"description":null,"promotionalText":null})");
    EXPECT_EQ(action_wire_name(Action{TermSet{}}), "term.set");
    EXPECT_EQ(action_wire_name(ActionKind::pricing_plan_set), "pricing.plan");
}

}  // namespace
}  // namespace vorlaquin::engine
