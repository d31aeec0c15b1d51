#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vorlaquin/console-apple/error.hpp"
#include "vorlaquin/console-google/error.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/storage/error.hpp"
#include "vorlaquin/store-apple/client.hpp"
#include "vorlaquin/store-google/errors.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine {
namespace {

using storage::StorageError;
using Asc = console_apple::AscError;
using Play = console_google::PlayError;

struct Case {
    std::string name;
    ApiError got;
    std::string code;
    std::string message;
    std::optional<ErrorAction> action;
};

std::vector<Case> cases() {
    using AK = Asc::Kind;
    using PK = Play::Kind;
    return {
        {"not found", storage_error_to_api(StorageError::not_found("project", 7)), "not_found",
         "project 7 not found"},
        {"conflict keeps text", storage_error_to_api(StorageError::conflict("job 3 is done")),
         "conflict", "job 3 is done"},
        {"invalid input without prefix",
         storage_error_to_api(StorageError::invalid_input("bad name")), "invalid_input",
         "bad name"},
        {"constraint is conflict",
         storage_error_to_api(StorageError::sqlite(2067, "UNIQUE constraint failed: x.y")),
         "conflict", "database error: UNIQUE constraint failed: x.y"},
        {"foreign key is conflict",
         storage_error_to_api(StorageError::sqlite(787, "FOREIGN KEY constraint failed")),
         "conflict", "database error: FOREIGN KEY constraint failed"},
        {"busy is storage error",
         storage_error_to_api(StorageError::sqlite(5, "database is locked")), "storage_error",
         "database error: database is locked"},
        {"disk full is storage error",
         storage_error_to_api(StorageError::sqlite(13, "database or disk is full")),
         "storage_error", "database error: database or disk is full"},
        {"io", storage_error_to_api(StorageError::io("Permission denied")), "storage_error",
         "io error: Permission denied"},
        {"schema too new", storage_error_to_api(StorageError::schema_too_new(40, 32)),
         "storage_error", "database schema version 40 is newer than this app supports (32)"},
        {"background", storage_error_to_api(StorageError::background("board read thread panicked")),
         "storage_error", "background task failed: board read thread panicked"},
        {"poisoned lock", storage_error_to_api(StorageError::lock_poisoned()), "storage_error",
         "database lock poisoned"},
        {"asc 401", asc_error_to_api(Asc::of(AK::KeyRejected)), "console_error",
         "App Store Connect rejected the API key (401). Check issuer ID, key ID and that the key "
         "is not revoked.",
         ErrorAction::replace_key},
        {"asc credentials", asc_error_to_api(Asc::of(AK::InvalidCredentials, "bad key id")),
         "console_error", "invalid App Store Connect credentials: bad key id",
         ErrorAction::replace_key},
        {"asc 500", asc_error_to_api(Asc::api("boom", 500)), "console_error",
         "App Store Connect API error 500: boom"},
        {"asc not found", asc_error_to_api(Asc::of(AK::NotFound, "apps/1")), "not_found",
         "App Store Connect resource not found: apps/1"},
        {"asc rate limit", asc_error_to_api(Asc::rate_limited(60)), "rate_limited",
         "App Store Connect rate limit hit; retry after 60s"},
        {"asc 403", asc_error_to_api(Asc::denied("A; B")), "console_error",
         "App Store Connect denied access (403): A; B. The API key lacks permission. Use a key "
         "with the App Manager (or Admin) role.",
         ErrorAction::replace_key},
        {"play 403", play_error_to_api(Play::forbidden("no", "Add the account")), "console_error",
         "Google Play denied access (403): no. Add the account", ErrorAction::replace_key},
        {"play credentials",
         play_error_to_api(
             Play::of(PK::InvalidCredentials, "file is not a service account JSON key")),
         "console_error",
         "invalid service account credentials: file is not a service account JSON key",
         ErrorAction::replace_key},
        {"play sign-in", play_error_to_api(Play::of(PK::SignInFailed, "invalid_grant")),
         "console_error", "Google sign-in failed: invalid_grant", ErrorAction::replace_key},
        {"play token rejected", play_error_to_api(Play::of(PK::TokenRejected)), "console_error",
         "Google Play rejected the access token (401)", ErrorAction::replace_key},
        {"play not found", play_error_to_api(Play::of(PK::NotFound, "edits/1")), "not_found",
         "Google Play resource not found: edits/1"},
        {"play rate limit", play_error_to_api(Play::rate_limited(30)), "rate_limited",
         "Google Play rate limit hit; retry after 30s"},
        {"play edit failed", play_error_to_api(Play::edit_failed(true, Play::api(500, "bad"))),
         "console_error", "edit failed (rolled back): Google Play API error 500: bad"},
        {"play signing", play_error_to_api(Play::of(PK::Signing, "boom")), "console_error",
         "failed to sign assertion: boom"},
        {"store throttled",
         store_apple_error_to_api(store_apple::AppStoreError::http(
             netkit::NetError::blocked(429, std::chrono::seconds(300)))),
         "rate_limited", "blocked by remote (HTTP 429); pause for 300s"},
        {"store timeout",
         store_apple_error_to_api(
             store_apple::AppStoreError::http(netkit::NetError::timeout("slow"))),
         "store_error", "request timed out: slow"},
        {"store not found", store_apple_error_to_api(store_apple::AppStoreError::not_found("1")),
         "not_found", "not found: 1"},
        {"store invalid input",
         store_apple_error_to_api(store_apple::AppStoreError::invalid_input("x")), "invalid_input",
         "invalid input: x"},
        {"play throttled",
         store_google_error_to_api(store_google::PlayStoreError::http(
             netkit::NetError::blocked(503, std::chrono::seconds(300)))),
         "rate_limited", "blocked by remote (HTTP 503); pause for 300s"},
        {"play server error",
         store_google_error_to_api(store_google::PlayStoreError::http(
             netkit::NetError::http_status(500, "https://play.test/x"))),
         "store_error", "HTTP 500 from https://play.test/x"},
        {"play not found",
         store_google_error_to_api(store_google::PlayStoreError::not_found("a.b")), "not_found",
         "Google Play has no app or page for a.b"},
        {"play not an app link",
         store_google_error_to_api(store_google::PlayStoreError::not_app_url("x")), "invalid_input",
         "not a Google Play app URL: x"},
    };
}

TEST(ApiErrorTest, ConversionsGiveTheTableCodesMessagesAndActions) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got.code, c.code);
        EXPECT_EQ(c.got.message, c.message);
        EXPECT_EQ(c.got.action, c.action);
        EXPECT_FALSE(c.got.details);
    }
}

TEST(ApiErrorTest, OnlyFailuresWithoutTheirOwnCodeAreLogged) {
    testkit::LogCapture logs;
    (void)storage_error_to_api(StorageError::sqlite(2067, "UNIQUE constraint failed"));
    (void)storage_error_to_api(StorageError::not_found("job", 1));
    EXPECT_TRUE(logs.with_message("storage failure").empty());
    (void)storage_error_to_api(StorageError::json("bad column"));
    auto logged = logs.with_message("storage failure");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].target, "engine::api::error");
    ASSERT_NE(logged[0].field("error"), nullptr);
    EXPECT_EQ(*logged[0].field("error"), "json error: bad column");
}

TEST(ApiErrorTest, WireFormOmitsAbsentMembers) {
    EXPECT_EQ(api_error_json(api_error("conflict", "x")).dump(),
              R"({"code":"conflict","message":"x"})");
    ApiError full = asc_error_to_api(Asc::of(Asc::Kind::KeyRejected));
    full.details = ErrorDetails{"4", "Main", "com.app"};
    EXPECT_EQ(
        api_error_json(full).dump(),
        R"({"code":"console_error","message":")" + full.message +
            R"(","action":"replace_key","details":{"accountId":"4","account":"Main","packageName":"com.app"}})");
}

}  // namespace
}  // namespace vorlaquin::engine
