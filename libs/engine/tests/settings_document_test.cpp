// The settings document: its defaults, its two JSON forms and how `read_settings` builds it from
// the stored document and the four separately stored keys.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/settings.hpp"

namespace vorlaquin::engine::testing {
namespace {

using Json = nlohmann::json;

// Every default, in ascending key order (the object form).
constexpr std::string_view kSettingsDocDefaults =
    R"({"aiBinaryPath":null,"aiConcurrency":2,"aiEffort":"medium","aiFallback":true,)"
    R"("aiLogFullText":false,"aiModel":null,"aiProvider":null,"alerts":{"confirmDrops":false,)"
    R"("crossTop10":true,"crossTop3":true,"enabled":true,"onlyTop":100,"osNotifications":true,)"
    R"("threshold":5},"assistantAutoRunChecks":false,"autoUpdate":true,"blurMode":false,)"
    R"("cellDisplay":"rank","checkHour":null,"checkSchedule":"off","checkSpeed":"normal",)"
    R"("defaultMarkets":{"apple":[],"google":[]},"metricDriver":"estimate","onboarded":false,)"
    R"("parallelApps":2,"theme":"system","updateChannel":"stable"})";

class SettingsDocumentTest : public EngineFixture {
  protected:
    void put(std::string_view key, const Json& value) {
        db([&](storage::Connection& conn) {
            return storage::save_setting(conn, key, value, clock_->now());
        });
    }
    ApiResult<Settings> read() {
        return with_db(*engine_, [](storage::Connection& conn) { return read_settings(conn); });
    }
    std::string read_text() {
        auto doc = read();
        return doc ? settings_to_value(*doc).dump() : doc.error().code + ": " + doc.error().message;
    }
    // The defaults with `changes` laid over them, as object-form text.
    static std::string defaults_with(const Json& changes) {
        Json out = Json::parse(kSettingsDocDefaults);
        out.merge_patch(changes);
        return out.dump();
    }
};

TEST_F(SettingsDocumentTest, AnEmptyTableGivesTheDefaultsWithKeysInByteOrder) {
    EXPECT_EQ(read_text(), kSettingsDocDefaults);
    // The stored text keeps declaration order instead.
    EXPECT_EQ(settings_to_stored_text(Settings{}),
              R"({"theme":"system","checkSchedule":"off","checkHour":null,"checkSpeed":"normal",)"
              R"("parallelApps":2,"defaultMarkets":{"apple":[],"google":[]},)"
              R"("metricDriver":"estimate","cellDisplay":"rank","aiProvider":null,"aiModel":null,)"
              R"("aiBinaryPath":null,"aiEffort":"medium","aiConcurrency":2,"aiFallback":true,)"
              R"("alerts":{"enabled":true,"threshold":5,"osNotifications":true,"onlyTop":100,)"
              R"("crossTop3":true,"crossTop10":true,"confirmDrops":false},"blurMode":false,)"
              R"("updateChannel":"stable","autoUpdate":true,"onboarded":false,)"
              R"("assistantAutoRunChecks":false,"aiLogFullText":false})");
}

TEST_F(SettingsDocumentTest, TheStoredDocumentIsMergedOverTheBaseOrDroppedWhole) {
    struct Case {
        const char* name;
        Json stored;
        Json expected_changes;  // over the defaults
    };
    const Case cases[] = {
        {"only a theme", {{"theme", "dark"}}, {{"theme", "dark"}}},
        {"a key that is no field disappears",
         {{"theme", "light"}, {"zoom", 3}},
         {{"theme", "light"}}},
        {"the separate key wins over the document's schedule and hour",
         {{"checkSchedule", "weekly"}, {"checkHour", 7}, {"onboarded", true}},
         {{"onboarded", true}}},
        {"a partial alerts object keeps the other alert fields",
         {{"alerts", {{"threshold", 9}}}},
         {{"alerts", {{"threshold", 9}}}}},
        {"an unknown theme drops the whole document",
         {{"theme", "blue"}, {"onboarded", true}},
         Json::object()},
        {"alerts null drops the whole document",
         {{"alerts", nullptr}, {"onboarded", true}},
         Json::object()},
        {"a negative number drops the whole document",
         {{"parallelApps", -1}, {"onboarded", true}},
         Json::object()},
        {"a document that is not an object is dropped", Json::array({1}), Json::object()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(kSettingsKey, c.stored);
        EXPECT_EQ(read_text(), defaults_with(c.expected_changes));
    }
}

TEST_F(SettingsDocumentTest, TheFourSeparateKeysAlwaysWin) {
    put(kSettingsKey,
        {{"checkSchedule", "monthly"},
         {"checkHour", 3},
         {"defaultMarkets", {{"apple", {"fr"}}, {"google", {"it"}}, {"huawei", {"cn"}}}}});
    put(storage::auto_schedule_key, "daily");
    put(storage::auto_hour_key, 30);  // above 23: none
    put(storage::default_markets_key(Store::apple), Json::array({"de"}));
    EXPECT_EQ(
        read_text(),
        defaults_with({{"checkSchedule", "daily"},
                       {"defaultMarkets",
                        {{"apple", {"de"}}, {"google", Json::array()}, {"huawei", {"cn"}}}}}));
}

TEST_F(SettingsDocumentTest, StoredTextThatIsNotJsonFailsTheRead) {
    db([](storage::Connection& conn) {
        return conn.execute_batch(
            "PRAGMA ignore_check_constraints = ON; "
            "INSERT INTO settings (key, value, updated_at) VALUES ('app.settings', '{', 0); "
            "PRAGMA ignore_check_constraints = OFF;");
    });
    const auto doc = read();
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.error().code, "storage_error");
    EXPECT_TRUE(doc.error().message.starts_with("json error: ")) << doc.error().message;
}

TEST_F(SettingsDocumentTest, TheReaderDefaultsTheOptionalAlertFieldsAndNamesAMissingOne) {
    Json doc = Json::parse(kSettingsDocDefaults);
    doc["alerts"] = {
        {"enabled", false}, {"threshold", 2}, {"osNotifications", true}, {"onlyTop", 10}};
    doc.erase("assistantAutoRunChecks");
    doc.erase("checkHour");
    const auto read = settings_from_value(doc);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->alerts, (AlertSettings{false, 2, true, 10, true, true, false}));
    EXPECT_FALSE(read->check_hour);

    struct Case {
        const char* key;
        Json value;
        std::string message;
    };
    const Case refusals[] = {
        {"alerts",
         {{"enabled", true}, {"osNotifications", true}, {"onlyTop", 1}},
         "missing field `threshold`"},
        {"aiEffort", "max", "unknown variant `max`, expected one of `low`, `medium`, `high`"},
        {"checkHour", 256, "invalid value: integer `256`, expected u8"},
        {"aiConcurrency", 1.5, "invalid type: floating point `1.5`, expected u32"},
        {"theme", "Dark", "unknown variant `Dark`, expected one of `system`, `light`, `dark`"},
    };
    for (const Case& c : refusals) {
        Json bad = Json::parse(kSettingsDocDefaults);
        bad[c.key] = c.value;
        const auto refused = settings_from_value(bad);
        ASSERT_FALSE(refused) << c.key;
        EXPECT_EQ(refused.error().message, c.message) << c.key;
    }
    EXPECT_FALSE(settings_from_value(Json::array()));
}

}  // namespace
}  // namespace vorlaquin::engine::testing
