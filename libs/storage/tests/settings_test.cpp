#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "storage_fixture.hpp"
#include "vorlaquin/storage/settings.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

class Settings : public ::testing::Test {
  protected:
    void store_raw(std::string_view key, std::string_view json) {
        VQ_ASSERT_OK(
            execute(conn(), "INSERT OR REPLACE INTO settings VALUES (?1, ?2, 0)", key, json));
    }
    std::string raw(std::string_view key) {
        return VQ_ASSERT_OK(query_one(conn(), "SELECT value FROM settings WHERE key = ?1",
                                      first_column<std::string>, key));
    }
    Connection& conn() { return db.conn(); }
    testing::MemoryDb db;
};

TEST_F(Settings, EmptyTableGivesDefaults) {
    EXPECT_EQ(VQ_ASSERT_OK(read_auto_check_schedule(conn())), CheckSchedule::off);
    EXPECT_EQ(VQ_ASSERT_OK(read_auto_check_hour(conn())), std::nullopt);
    EXPECT_TRUE(VQ_ASSERT_OK(read_default_markets(conn(), Store::apple)).empty());
    EXPECT_TRUE(VQ_ASSERT_OK(read_default_markets(conn(), Store::google)).empty());
    EXPECT_EQ(VQ_ASSERT_OK(read_setting(conn(), "retention.history_days")), std::nullopt);
}

TEST_F(Settings, ScheduleIsStoredAsAJsonString) {
    VQ_ASSERT_OK(save_auto_check_schedule(conn(), CheckSchedule::weekly, at_ms(1)));
    EXPECT_EQ(raw("checks.auto_schedule"), "\"weekly\"");
    EXPECT_EQ(VQ_ASSERT_OK(read_auto_check_schedule(conn())), CheckSchedule::weekly);
    VQ_ASSERT_OK(save_auto_check_schedule(conn(), CheckSchedule::inherit, at_ms(1)));
    EXPECT_EQ(VQ_ASSERT_OK(read_auto_check_schedule(conn())), CheckSchedule::inherit);
    for (const char* bad : {"\"Weekly\"", "\"sometimes\"", "3"}) {
        store_raw("checks.auto_schedule", bad);
        auto r = read_auto_check_schedule(conn());
        ASSERT_FALSE(r) << bad;
        EXPECT_TRUE(r.error().is<StorageError::Json>()) << bad;
    }
}

TEST_F(Settings, HourRules) {
    VQ_ASSERT_OK(save_auto_check_hour(conn(), 7, at_ms(1)));
    EXPECT_EQ(raw("checks.auto_hour"), "7");
    EXPECT_EQ(VQ_ASSERT_OK(read_auto_check_hour(conn())), 7);
    VQ_ASSERT_OK(save_auto_check_hour(conn(), std::nullopt, at_ms(1)));
    EXPECT_EQ(raw("checks.auto_hour"), "null");
    EXPECT_EQ(VQ_ASSERT_OK(read_auto_check_hour(conn())), std::nullopt);
    EXPECT_EQ(error_text(save_auto_check_hour(conn(), 24, at_ms(1))),
              "invalid input: check hour must be 0-23");
    EXPECT_EQ(raw("checks.auto_hour"), "null");

    const std::pair<const char*, std::optional<int>> readable[] = {
        {"0", 0}, {"23", 23}, {"30", std::nullopt}, {"255", std::nullopt}, {" 5 ", 5}};
    for (const auto& [text, hour] : readable) {
        store_raw("checks.auto_hour", text);
        auto got = VQ_ASSERT_OK(read_auto_check_hour(conn()));
        EXPECT_EQ(got ? std::optional<int>(*got) : std::nullopt, hour) << text;
    }
    for (const char* bad : {"300", "-1", "7.5", "\"7\"", "[7]"}) {
        store_raw("checks.auto_hour", bad);
        auto r = read_auto_check_hour(conn());
        ASSERT_FALSE(r) << bad;
        EXPECT_TRUE(r.error().is<StorageError::Json>()) << bad;
    }
}

TEST_F(Settings, DefaultMarketsAreAListOfTexts) {
    VQ_ASSERT_OK(
        save_setting(conn(), "markets.default.google", nlohmann::json{"us", "XX"}, at_ms(1)));
    EXPECT_EQ(raw("markets.default.google"), "[\"us\",\"XX\"]");
    EXPECT_EQ(VQ_ASSERT_OK(read_default_markets(conn(), Store::google)),
              (std::vector<std::string>{"us", "XX"}));
    EXPECT_TRUE(VQ_ASSERT_OK(read_default_markets(conn(), Store::apple)).empty());
    store_raw("markets.default.apple", "[\"us\", 3]");
    EXPECT_TRUE(read_default_markets(conn(), Store::apple).error().is<StorageError::Json>());
    VQ_ASSERT_OK(save_default_markets(conn(), Store::apple, {"de", "fr"}, at_ms(2)));
    EXPECT_EQ(raw("markets.default.apple"), "[\"de\",\"fr\"]");
}

TEST_F(Settings, TextWrittenByTheCallerKeepsItsMemberOrderAndMustBeJson) {
    VQ_ASSERT_OK(
        save_setting_text(conn(), "app.settings", R"({"theme":"dark","alerts":{}})", at_ms(3)));
    EXPECT_EQ(raw("app.settings"), R"({"theme":"dark","alerts":{}})");
    EXPECT_FALSE(save_setting_text(conn(), "app.settings", "{", at_ms(4)));
    EXPECT_EQ(raw("app.settings"), R"({"theme":"dark","alerts":{}})");
}

TEST_F(Settings, SaveTrimsKeyUpsertsAndDeleteReports) {
    VQ_ASSERT_OK(
        save_setting(conn(), "  engine.optimize_day ", nlohmann::json("2024-03-05"), at_ms(1)));
    VQ_ASSERT_OK(
        save_setting(conn(), "engine.optimize_day", nlohmann::json("2024-03-05"), at_ms(9)));
    EXPECT_EQ(
        VQ_ASSERT_OK(query_one(conn(), "SELECT count(*) || ':' || max(updated_at) FROM settings",
                               first_column<std::string>)),
        "1:9");
    EXPECT_EQ(*VQ_ASSERT_OK(read_setting(conn(), "engine.optimize_day")), "2024-03-05");
    EXPECT_EQ(error_text(save_setting(conn(), " \t", nlohmann::json(1), at_ms(1))),
              "invalid input: setting key must not be empty");
    EXPECT_TRUE(VQ_ASSERT_OK(delete_setting(conn(), "engine.optimize_day")));
    EXPECT_FALSE(VQ_ASSERT_OK(delete_setting(conn(), "engine.optimize_day")));
}

}  // namespace
}  // namespace vorlaquin::storage
