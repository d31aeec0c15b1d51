#include "vorlaquin/console-google/error.hpp"

#include <gtest/gtest.h>

#include "vorlaquin/netkit/net_error.hpp"

namespace vorlaquin::console_google {
namespace {

using K = PlayError::Kind;

TEST(PlayError, DisplayTextsFollowTheKinds) {
    const struct {
        PlayError error;
        std::string text;
    } cases[] = {
        {PlayError::of(K::InvalidCredentials, "x"), "invalid service account credentials: x"},
        {PlayError::of(K::SignInFailed, "invalid_grant"), "Google sign-in failed: invalid_grant"},
        {PlayError::of(K::TokenRejected), "Google Play rejected the access token (401)"},
        {PlayError::forbidden("nope", "hint."), "Google Play denied access (403): nope. hint."},
        {PlayError::of(K::NotFound, "p"), "Google Play resource not found: p"},
        {PlayError::rate_limited(3), "Google Play rate limit hit; retry after 3s"},
        {PlayError::rate_limited(std::nullopt), "Google Play rate limit hit; retry later"},
        {PlayError::api(500, "HTTP 500"), "Google Play API error 500: HTTP 500"},
        {PlayError::of(K::RefusedHost, "evil.test"),
         "refusing to send credentials to host 'evil.test'"},
        {PlayError::of(K::InvalidInput, "bad"), "invalid input: bad"},
        {PlayError::edit_failed(true, PlayError::api(409, "conflict")),
         "edit failed (rolled back): Google Play API error 409: conflict"},
        {PlayError::edit_failed(false, PlayError::of(K::Network, "reset")),
         "edit failed (rollback failed): network error: reset"},
        {PlayError::of(K::Network, "down"), "network error: down"},
        {PlayError::of(K::Unexpected, "odd"), "unexpected Google Play response: odd"},
        {PlayError::of(K::Signing, "boom"), "failed to sign assertion: boom"},
    };
    for (const auto& c : cases) EXPECT_EQ(display_play_error(c.error), c.text);
    EXPECT_EQ(kForbiddenHint.size(), 189u);
}

TEST(PlayError, FailedAnswersMapByStatus) {
    const std::string google =
        R"({"error":{"code":403,"message":"The caller does not have permission"}})";
    EXPECT_EQ(
        play_error_for_status(403, google, std::nullopt),
        PlayError::forbidden("The caller does not have permission", std::string(kForbiddenHint)));
    EXPECT_EQ(play_error_for_status(500, "<html>oops</html>", std::nullopt),
              PlayError::api(500, "HTTP 500"));
    EXPECT_EQ(display_play_error(play_error_for_status(500, "<html>", std::nullopt)),
              "Google Play API error 500: HTTP 500");
    EXPECT_EQ(play_error_for_status(401, google, std::nullopt), PlayError::of(K::TokenRejected));
    EXPECT_EQ(play_error_for_status(404, R"({"error":{"message":7}})", std::nullopt),
              PlayError::of(K::NotFound, "HTTP 404"));
    EXPECT_EQ(play_error_for_status(429, google, 4), PlayError::rate_limited(4));
    EXPECT_EQ(play_error_for_status(400, R"({"error":{"message":"Bad"}})", std::nullopt),
              PlayError::api(400, "Bad"));
    EXPECT_EQ(play_network_error(netkit::NetError::transport("Connection refused")),
              PlayError::of(K::Network, netkit::display_net_error(
                                            netkit::NetError::transport("Connection refused"))));
}

TEST(PlayInputChecks, PackageNames) {
    for (const char* ok : {"com.example.app", "a.b", "A_1.b_2"})
        EXPECT_TRUE(is_valid_package_name(ok)) << ok;
    for (const char* bad : {"com", "com..app", "com.1app", "com.example-app",
                            "com.\xc3\xa9t\xc3\xa9", ".a.b", "a.b.", ""}) {
        EXPECT_FALSE(is_valid_package_name(bad)) << bad;
    }
    EXPECT_EQ(checked_package_name("  com.a.b \t").value(), "com.a.b");
    EXPECT_EQ(display_play_error(checked_package_name(" com..x ").error()),
              "invalid input: invalid package name 'com..x'");
}

TEST(PlayInputChecks, LanguageCodes) {
    for (const char* ok : {"en", "fil", "en-US", "zh-Hant-TW", "es-419"}) {
        EXPECT_TRUE(is_valid_language_code(ok)) << ok;
    }
    for (const char* bad : {"e", "engl", "en-", "en_US", "en-abcdefghi", "", "-US", "x-1"}) {
        EXPECT_FALSE(is_valid_language_code(bad)) << bad;
    }
    EXPECT_EQ(check_play_language("de-DE").value(), "de-DE");
    EXPECT_EQ(check_play_language("en_US").error(),
              PlayError::of(K::InvalidInput, "invalid language code 'en_US'"));
}

}  // namespace
}  // namespace vorlaquin::console_google
