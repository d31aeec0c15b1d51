// The settings save: the patch checks with their texts, the nine keys it writes, the all-or-nothing
// write, and `settings.save` through the dispatcher.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands_test_support.hpp"
#include "vorlaquin/engine/commands/dispatch.hpp"
#include "vorlaquin/engine/settings/settings_save.hpp"

namespace vorlaquin::engine::testing {
namespace {

using Json = nlohmann::json;

struct SettingsRow {
    std::string key;
    std::string value;
    std::int64_t updated_at = 0;
    friend bool operator==(const SettingsRow&, const SettingsRow&) = default;
};

class SettingsSaveTest : public CommandFixture {
  protected:
    ApiResult<Settings> save(const Json& patch) {
        auto guard = engine_->db.writer->lock();
        EXPECT_TRUE(guard.has_value());
        return apply_settings_patch(**guard, patch, clock_->now());
    }
    std::string refusal(const Json& patch) {
        auto saved = save(patch);
        return saved ? "<saved>" : saved.error().code + ": " + saved.error().message;
    }
    std::vector<SettingsRow> rows() {
        return db([](storage::Connection& conn) {
            return storage::query_list(
                conn, "SELECT key, value, updated_at FROM settings ORDER BY key",
                [](const storage::Row& row) -> storage::StorageResult<SettingsRow> {
                    return SettingsRow{VQ_TRY(row.get<std::string>(0)),
                                       VQ_TRY(row.get<std::string>(1)),
                                       VQ_TRY(row.get<std::int64_t>(2))};
                });
        });
    }
    std::string stored(std::string_view key) {
        for (const auto& row : rows()) {
            if (row.key == key) return row.value;
        }
        return "<absent>";
    }
};

TEST_F(SettingsSaveTest, AnEmptyPatchWritesTheNineKeysInOneTime) {
    ASSERT_TRUE(save(Json::object()));
    const auto written = rows();
    std::vector<std::string> keys;
    for (const auto& row : written) {
        keys.push_back(row.key);
        EXPECT_EQ(row.updated_at, storage::datetime_to_ms(clock_->now())) << row.key;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"ai.concurrency", "alerts.min_delta", "app.settings",
                                              "checks.auto_hour", "checks.auto_schedule",
                                              "checks.speed", "markets.default.apple",
                                              "markets.default.google", "metrics.driver"}));
    EXPECT_EQ(stored("app.settings"), settings_to_stored_text(Settings{}));
    EXPECT_EQ(stored("checks.auto_schedule"), "\"off\"");
    EXPECT_EQ(stored("checks.auto_hour"), "null");
    EXPECT_EQ(stored("alerts.min_delta"), "5");
    EXPECT_EQ(stored("metrics.driver"), "\"estimate\"");
    EXPECT_EQ(stored("checks.speed"), "\"normal\"");
    EXPECT_EQ(stored("ai.concurrency"), "2");
}

TEST_F(SettingsSaveTest, SavesNormalisedValuesAndReadsThemBack) {
    struct Case {
        const char* name;
        Json patch;
        std::string key;
        std::string value;  // the stored text of `key` afterwards
    };
    const Case cases[] = {
        {"apple markets trimmed, lower-cased and kept once",
         {{"defaultMarkets", {{"apple", {" US ", "us", "gb"}}}}},
         "markets.default.apple",
         R"(["us","gb"])"},
        {"the google list is kept when only apple is sent",
         {{"defaultMarkets", {{"apple", Json::array()}}}},
         "markets.default.google",
         R"(["de"])"},
        {"an empty apple list",
         {{"defaultMarkets", {{"apple", Json::array()}}}},
         "markets.default.apple",
         "[]"},
        {"an hour", {{"checkHour", 6}}, "checks.auto_hour", "6"},
        {"null clears the hour", {{"checkHour", nullptr}}, "checks.auto_hour", "null"},
        {"a schedule", {{"checkSchedule", "weekly"}}, "checks.auto_schedule", "\"weekly\""},
        {"a threshold keeps the other alert fields",
         {{"alerts", {{"threshold", 8}}}},
         "alerts.min_delta",
         "8"},
        {"a speed", {{"checkSpeed", "fast"}}, "checks.speed", "\"fast\""},
        {"a driver", {{"metricDriver", "popularity"}}, "metrics.driver", "\"popularity\""},
        {"the bounds are accepted",
         {{"parallelApps", 4}, {"aiConcurrency", 1}},
         "ai.concurrency",
         "1"},
    };
    ASSERT_TRUE(save({{"defaultMarkets", {{"apple", {"fr"}}, {"google", {"DE"}}}}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto saved = save(c.patch);
        ASSERT_TRUE(saved) << saved.error().message;
        EXPECT_EQ(stored(c.key), c.value);
        const auto reread = load_settings(*engine_);
        ASSERT_TRUE(reread);
        EXPECT_EQ(*reread, *saved);
    }
    const auto doc = *load_settings(*engine_);
    EXPECT_EQ(doc.alerts, (AlertSettings{true, 8, true, 100, true, true, false}));
    EXPECT_EQ(doc.default_markets,
              (std::map<std::string, std::vector<std::string>>{{"apple", {}}, {"google", {"de"}}}));
}

TEST_F(SettingsSaveTest, ARefusedPatchNamesItsReasonAndWritesNothing) {
    ASSERT_TRUE(
        save({{"defaultMarkets", {{"apple", {"fr"}}, {"google", {"de"}}}}, {"checkHour", 5}}));
    const auto before = rows();
    clock_->advance(std::chrono::minutes(1));
    struct Case {
        Json patch;
        std::string outcome;
    };
    const Case cases[] = {
        {{{"theme", "dark"}, {"x", 1}}, "invalid_input: unknown setting \"x\""},
        {{{"b", 1}, {"a", 1}}, "invalid_input: unknown setting \"a\""},
        {{{"checkSchedule", "inherit"}},
         "invalid_input: the global check schedule cannot be \"inherit\""},
        {{{"checkHour", 24}}, "invalid_input: checkHour must be between 0 and 23"},
        {{{"parallelApps", 5}}, "invalid_input: parallelApps must be between 1 and 4"},
        {{{"parallelApps", 0}}, "invalid_input: parallelApps must be between 1 and 4"},
        {{{"aiConcurrency", 5}}, "invalid_input: aiConcurrency must be between 1 and 4"},
        {{{"parallelApps", -1}}, "invalid_input: invalid value: integer `-1`, expected u32"},
        {{{"theme", nullptr}}, "invalid_input: invalid type: null, expected string or map"},
        {Json::array(), "invalid_input: settings must be an object"},
        {Json("dark"), "invalid_input: settings must be an object"},
        {{{"defaultMarkets", {{"google", {"zz"}}}}, {"theme", "dark"}},
         "invalid_input: unknown Google market \"zz\""},
        {{{"defaultMarkets", {{"apple", {"de", " xx "}}}}},
         "invalid_input: unknown Apple market \" xx \""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal(c.patch), c.outcome) << c.patch.dump();
        EXPECT_EQ(rows(), before) << c.patch.dump();
    }
}

TEST_F(SettingsSaveTest, AStoredInheritScheduleRefusesEvenAnEmptyPatch) {
    db([&](storage::Connection& conn) {
        return storage::save_setting(conn, storage::auto_schedule_key, "inherit", clock_->now());
    });
    EXPECT_EQ(refusal(Json::object()),
              "invalid_input: the global check schedule cannot be \"inherit\"");
}

TEST_F(SettingsSaveTest, NormalizeMarketListKeepsFirstAppearances) {
    EXPECT_EQ(*normalize_market_list(Store::google, {"\u00a0DE", "fr", "de", "FR"}),
              (std::vector<std::string>{"de", "fr"}));
    EXPECT_EQ(*normalize_market_list(Store::apple, {}), std::vector<std::string>{});
}

class SettingsSaveCommandTest : public SettingsSaveTest {};

TEST_F(SettingsSaveCommandTest, TheCommandAppliesTheDocumentAndAnnouncesEveryView) {
    auto rx = engine_->subscribe();
    const auto save_action = [](const Json& settings) {
        return *read_action(
            *wire::from_json(Json{{"type", "settings.save"}, {"settings", settings}}));
    };
    ASSERT_TRUE(dispatch_action(*engine_, save_action({{"onboarded", true}, {"aiConcurrency", 3}}),
                                CommandOrigin::app));
    EXPECT_TRUE(load_settings(*engine_)->onboarded);
    EXPECT_EQ(engine_->ai_pool.limit(), 3u);
    const auto events = drain(rx);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<StateChanged>(events.front()), StateChanged{std::nullopt});

    const auto refused =
        dispatch_action(*engine_, save_action({{"aiConcurrency", 9}}), CommandOrigin::app);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "aiConcurrency must be between 1 and 4");
    EXPECT_EQ(engine_->ai_pool.limit(), 3u);
    EXPECT_TRUE(drain(rx).empty());
}

}  // namespace
}  // namespace vorlaquin::engine::testing
