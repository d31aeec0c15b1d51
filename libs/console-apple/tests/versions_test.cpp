#include "vorlaquin/console-apple/versions.hpp"

#include <nlohmann/json.hpp>

#include "asc_fixture.hpp"

namespace vorlaquin::console_apple {
namespace {

using nlohmann::json;
using testing::FakeAsc;

AscVersion version(std::string number, std::optional<std::string> state = std::nullopt,
                   std::optional<std::string> created = std::nullopt) {
    static int next_id = 0;
    return {"v" + std::to_string(++next_id), std::move(number), std::move(state),
            std::move(created), AscPlatform::Ios};
}

TEST(VersionNumbers, ParseCompareAndProposeTheNext) {
    EXPECT_EQ(parse_version_numbers("1.2.3"), (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(parse_version_numbers(" 2.0 "), (std::vector<std::uint64_t>{2, 0}));
    EXPECT_EQ(parse_version_numbers("+1.007"), (std::vector<std::uint64_t>{1, 7}));
    for (const char* bad : {"1..2", "1.2-beta", "", "+", "1.+", "18446744073709551616"}) {
        EXPECT_EQ(parse_version_numbers(bad), std::nullopt) << bad;
    }
    EXPECT_EQ(compare_versions("1.2", "1.2.0"), std::strong_ordering::equal);
    EXPECT_EQ(compare_versions("1.10", "1.9"), std::strong_ordering::greater);
    EXPECT_EQ(compare_versions("junk", "0"), std::strong_ordering::equal);

    struct Case {
        std::vector<std::string> numbers;
        const char* want;
    } cases[] = {
        {{"1.9", "1.10"}, "1.11"}, {{" 3.4 "}, "3.5"},          {{}, "1.0"},
        {{"beta", "x.y"}, "1.0"},  {{"1.2.9"}, "1.2.10"},       {{"2"}, "3"},
        {{"1.02"}, "1.3"},         {{"1.2", "1.2.0"}, "1.2.1"}, {{"1.18446744073709551615"}, "1.0"},
    };
    for (const auto& c : cases) {
        std::vector<AscVersion> versions;
        for (const auto& n : c.numbers) versions.push_back(version(n));
        EXPECT_EQ(next_version_string(versions), c.want);
    }
}

TEST(VersionRules, PickTheEditableAndTheInFlightVersion) {
    const auto early = version("2.0", "PREPARE_FOR_SUBMISSION", "2024-01-01T00:00:00Z");
    const auto late = version("2.0", "REJECTED", "2024-02-01T00:00:00Z");
    const auto undated = version("2.1", "DEVELOPER_REJECTED");
    const auto live = version("3.0", "READY_FOR_SALE");
    const auto review = version("1.9", "WAITING_FOR_REVIEW");
    const auto release = version("1.8", "PENDING_DEVELOPER_RELEASE");

    EXPECT_EQ(editable_version({early, late}), late);
    EXPECT_EQ(editable_version({late, early}), late);
    EXPECT_EQ(editable_version({early, undated, late}), undated);
    EXPECT_EQ(editable_version({live, review}), std::nullopt);

    EXPECT_EQ(latest_in_flight_version({release, review, live}), review);
    EXPECT_EQ(blocking_version(review), (BlockingVersion{"1.9", "WAITING_FOR_REVIEW"}));
    EXPECT_EQ(blocking_version(live), std::nullopt);
    EXPECT_FALSE(is_editable_version_state(version("1", "prepare_for_submission")));
}

struct AscVersions : FakeAsc {};

TEST_F(AscVersions, ReadsVersionsWithTheirStateAndPlatform) {
    const std::string body = R"({"data":[
        {"id":"a","attributes":{"versionString":"1.0","appVersionState":"PREPARE_FOR_SUBMISSION",
                                "appStoreState":"READY_FOR_SALE","platform":"IOS",
                                "createdDate":"2024-01-01T00:00:00.000+0000"}},
        {"id":"b","attributes":{"versionString":"0.9","appStoreState":"READY_FOR_SALE",
                                "platform":"TV_OS"}}]})";
    answer("GET", "/v1/apps/9/appStoreVersions", body);
    answer("GET", "/v1/apps/9/appStoreVersions", body);
    auto versions = list_app_store_versions(*client, "9", AscPlatform::MacOs);
    ASSERT_TRUE(versions) << display_asc_error(versions.error());
    EXPECT_EQ(*versions, (std::vector<AscVersion>{
                             {"a", "1.0", "PREPARE_FOR_SUBMISSION", "2024-01-01T00:00:00.000+0000",
                              AscPlatform::Ios},
                             {"b", "0.9", "READY_FOR_SALE", std::nullopt, AscPlatform::Other}}));
    ASSERT_TRUE(list_app_store_versions(*client, "9", AscPlatform::Other));
    const auto seen = server.requests();
    EXPECT_EQ(seen[0].target, "/v1/apps/9/appStoreVersions?limit=200&filter[platform]=MAC_OS");
    EXPECT_EQ(seen[1].target, "/v1/apps/9/appStoreVersions?limit=200");

    answer("GET", "/v1/apps/9/appStoreVersions", R"({"data":[{"id":"c","attributes":{}}]})");
    EXPECT_EQ(list_app_store_versions(*client, "9").error().text,
              "missing attribute 'versionString'");
}

TEST_F(AscVersions, CreatesRenumbersAndWritesLocalizations) {
    const std::string answered =
        R"({"data":{"id":"v1","attributes":{"versionString":"2.0","platform":"IOS"}}})";
    answer("POST", "/v1/appStoreVersions", answered);
    answer("PATCH", "/v1/appStoreVersions/v1", answered);
    answer("POST", "/v1/appStoreVersionLocalizations",
           R"({"data":{"id":"l9","attributes":{"locale":"fr-FR","keywords":""}}})");

    ASSERT_TRUE(create_app_store_version(*client, "9", AscPlatform::Ios, "2.0"));
    ASSERT_TRUE(set_version_string(*client, "v1", "2.0"));
    auto saved = save_version_localization(*client, "v1", "fr-FR",
                                           {.keywords = "", .whats_new = "Neu"}, std::nullopt);
    ASSERT_TRUE(saved) << display_asc_error(saved.error());
    EXPECT_EQ(saved->keywords, "");

    const auto seen = server.requests();
    EXPECT_EQ(json::parse(seen[0].body), json::parse(R"({"data":{"type":"appStoreVersions",
        "attributes":{"platform":"IOS","versionString":"2.0"},
        "relationships":{"app":{"data":{"type":"apps","id":"9"}}}}})"));
    EXPECT_EQ(json::parse(seen[1].body), json::parse(R"({"data":{"type":"appStoreVersions",
        "id":"v1","attributes":{"versionString":"2.0"}}})"));
    EXPECT_EQ(json::parse(seen[2].body),
              json::parse(R"({"data":{"type":"appStoreVersionLocalizations",
        "attributes":{"locale":"fr-FR","keywords":"","whatsNew":"Neu"},
        "relationships":{"appStoreVersion":{"data":{"type":"appStoreVersions","id":"v1"}}}}})"));

    answer("PATCH", "/v1/appStoreVersions/v1", R"({"data":[]})");
    EXPECT_EQ(set_version_string(*client, "v1", "2.1").error().text,
              "expected a single resource in 'data'");
}

}  // namespace
}  // namespace vorlaquin::console_apple
