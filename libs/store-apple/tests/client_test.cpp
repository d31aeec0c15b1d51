#include "vorlaquin/store-apple/client.hpp"

#include <gtest/gtest.h>

#include "apple_fixture.hpp"
#include "vorlaquin/store-apple/lookup.hpp"

namespace vorlaquin::store_apple {
namespace {

using namespace std::chrono_literals;

TEST(NormalizeCountry, AcceptsTwoAsciiLettersOnly) {
    struct Case {
        const char* text;
        const char* want;  // nullptr: the error below
        const char* error;
    } cases[] = {
        {" US\t", "us", nullptr},
        {"gb", "gb", nullptr},
        {"usa", nullptr, "invalid input: invalid country code 'usa'"},
        {"", nullptr, "invalid input: invalid country code ''"},
        {" x ", nullptr, "invalid input: invalid country code ' x '"},
        {"u1", nullptr, "invalid input: invalid country code 'u1'"},
        {"\xc3\xa9", nullptr, "invalid input: invalid country code '\xc3\xa9'"},
    };
    for (const auto& c : cases) {
        auto got = normalize_country(c.text);
        if (c.want) {
            ASSERT_TRUE(got) << c.text;
            EXPECT_EQ(*got, c.want);
        } else {
            ASSERT_FALSE(got) << c.text;
            EXPECT_EQ(display_app_store_error(got.error()), c.error);
        }
    }
}

TEST(NormalizeAppIds, TrimsDropsRepeatsAndRefusesNonDigits) {
    using Ids = std::vector<std::string>;
    EXPECT_EQ(*normalize_app_ids({" 123", "123", "456 "}), (Ids{"123", "456"}));
    EXPECT_EQ(*normalize_app_ids({}), Ids{});
    EXPECT_EQ(display_app_store_error(normalize_app_ids({"12a"}).error()),
              "invalid input: invalid app id '12a'");
    EXPECT_EQ(display_app_store_error(normalize_app_ids({"1", "  "}).error()),
              "invalid input: invalid app id ''");
}

TEST(AppStoreError, DisplaysEachKindAndMapsSendErrors) {
    EXPECT_EQ(display_app_store_error(
                  AppStoreError::parse("search hints", "the answer has no hints list")),
              "App Store response structure changed (search hints): the answer has no hints list");
    EXPECT_EQ(
        display_app_store_error(map_send_error(netkit::NetError::http_status(404, "u"), "lookup")),
        "not found: lookup");
    auto blocked = map_send_error(netkit::NetError::blocked(429, 300s), "lookup");
    EXPECT_EQ(blocked.kind, AppStoreError::Kind::Http);
    EXPECT_EQ(display_app_store_error(blocked), "blocked by remote (HTTP 429); pause for 300s");
    EXPECT_EQ(map_send_error(netkit::NetError::http_status(500, "u"), "x").kind,
              AppStoreError::Kind::Http);
}

using ClientTest = testing::AppleFixture;

TEST_F(ClientTest, RegistersAppleGroupSoAllThreeHostKeysShareItsInterval) {
    netkit::Limiter& limiter = http.limiter();
    EXPECT_EQ(limiter.acquire(kItunesHostKey), 0ms);
    EXPECT_EQ(limiter.acquire(kSearchHostKey), 600ms);
    EXPECT_EQ(limiter.acquire(kWebHostKey), 1200ms);
    EXPECT_EQ(limiter.acquire(kItunesHostKey), 1800ms);
}

TEST_F(ClientTest, ClonesShareCacheAndSeenAppsSource) {
    AppStoreClient clone = client;
    EXPECT_EQ(&clone.lookup_cache(), &client.lookup_cache());
    EXPECT_EQ(client.seen_apps_source(), nullptr);
}

TEST_F(ClientTest, LookupAnswered404IsNotFoundLookup) {
    server.set_default("GET", "/itunes-host/lookup", testkit::fake_text(404, ""));
    auto got = lookup_apps(client, "us", {"1"});
    ASSERT_FALSE(got);
    EXPECT_EQ(display_app_store_error(got.error()), "not found: lookup");
}

}  // namespace
}  // namespace vorlaquin::store_apple
