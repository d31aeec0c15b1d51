#include "vorlaquin/console-apple/jsonapi.hpp"

#include <nlohmann/json.hpp>

#include "asc_fixture.hpp"

namespace vorlaquin::console_apple {
namespace {

using nlohmann::json;
using testing::FakeAsc;

struct GetAllPages : FakeAsc {
    // A page whose items are `ids`, pointing at page `next` of the same list when given.
    std::string page(std::vector<std::string> ids, std::optional<int> next,
                     std::string base = {}) const {
        json document = {{"data", json::array()}, {"included", json::array()}};
        for (const auto& id : ids) {
            document["data"].push_back({{"type", "apps"}, {"id", id}});
            document["included"].push_back({{"type", "builds"}, {"id", "b" + id}});
        }
        if (next) {
            document["links"]["next"] = (base.empty() ? server.base_url() : base) +
                                        "/v1/apps?cursor=" + std::to_string(*next);
        }
        return document.dump();
    }
};

TEST_F(GetAllPages, FollowsNextLinksAndKeepsPageOrder) {
    answer("GET", "/v1/apps", page({"1", "2"}, 2));
    answer("GET", "/v1/apps", page({"3"}, 3));
    answer("GET", "/v1/apps", page({"2"}, std::nullopt));
    auto pages = get_all_pages(*client, "v1/apps?limit=200");
    ASSERT_TRUE(pages) << display_asc_error(pages.error());
    std::vector<std::string> ids;
    for (const auto& item : pages->data) ids.push_back(item["id"]);
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3", "2"}));
    EXPECT_EQ(pages->included.size(), 4u);
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].target, "/v1/apps?limit=200");
    EXPECT_EQ(seen[2].target, "/v1/apps?cursor=3");
}

TEST_F(GetAllPages, StopsAtFiftyPages) {
    for (int i = 1; i <= 49; ++i) answer("GET", "/v1/apps", page({std::to_string(i)}, i + 1));
    answer("GET", "/v1/apps", page({"50"}, std::nullopt));
    auto fifty = get_all_pages(*client, "v1/apps");
    ASSERT_TRUE(fifty) << display_asc_error(fifty.error());
    EXPECT_EQ(fifty->data.size(), 50u);

    for (int i = 1; i <= 50; ++i) answer("GET", "/v1/apps", page({std::to_string(i)}, i + 1));
    answer("GET", "/v1/apps", page({"51"}, std::nullopt));
    auto more = get_all_pages(*client, "v1/apps");
    ASSERT_FALSE(more);
    EXPECT_EQ(more.error(), AscError::pagination_exceeded(50));
    EXPECT_EQ(display_asc_error(more.error()), "pagination exceeded 50 pages");
    EXPECT_EQ(server.request_count(), 100u);
}

TEST_F(GetAllPages, RefusesNextLinksOffTheApiOrigin) {
    testkit::FakeHttpServer other;
    other.set_default("GET", "/v1/apps", testkit::fake_json(page({"x"}, std::nullopt)));
    answer("GET", "/v1/apps", page({"1"}, 2, other.base_url()));
    auto pages = get_all_pages(*client, "v1/apps");
    ASSERT_FALSE(pages);
    EXPECT_EQ(pages.error().kind, AscError::Kind::RefusedHost);
    EXPECT_EQ(other.request_count(), 0u);

    answer("GET", "/v1/apps", R"({"data":[],"links":{"next":"/v1/apps?cursor=2"}})");
    auto relative = get_all_pages(*client, "v1/apps");
    ASSERT_FALSE(relative);
    EXPECT_EQ(relative.error().kind, AscError::Kind::UnexpectedResponse);
    EXPECT_TRUE(relative.error().text.starts_with("bad links.next: "));

    answer("GET", "/v1/apps", R"({"data":{"id":"1"},"links":{"next":null}})");
    auto single = get_all_pages(*client, "v1/apps");
    ASSERT_TRUE(single);
    EXPECT_TRUE(single->data.empty());
}

TEST(JsonApiReaders, TakeOnlyWhatHasTheRightType) {
    const json numeric = {{"id", 5}, {"attributes", {{"name", 5}, {"sku", "S"}}}};
    EXPECT_EQ(display_asc_error(resource_id(numeric).error()),
              "unexpected App Store Connect response: resource without id");
    EXPECT_EQ(resource_id(json{{"id", "7"}}), "7");
    EXPECT_EQ(string_attribute(numeric, "name"), std::nullopt);
    EXPECT_EQ(string_attribute(numeric, "sku"), "S");
    EXPECT_EQ(string_attribute(json("text"), "sku"), std::nullopt);

    auto listed = single_resource(json{{"data", json::array({{{"id", "1"}}})}});
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error().text, "expected a single resource in 'data'");
    EXPECT_EQ(*single_resource(json{{"data", {{"id", "1"}}}}), (json{{"id", "1"}}));
}

}  // namespace
}  // namespace vorlaquin::console_apple
