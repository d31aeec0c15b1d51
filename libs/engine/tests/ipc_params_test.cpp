// The IPC query methods' parameter readers and the order in which the query closures read them:
// presence and JSON type only, the first bad parameter named, nothing run before all are read.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/ipc/params.hpp"
#include "vorlaquin/engine/ipc/router.hpp"

namespace vorlaquin::engine::ipc {
namespace {

using ParamJson = nlohmann::json;

template <class T>
std::string params_fault(const ApiResult<T>& got) {
    if (got) return "<ok>";
    EXPECT_EQ(got.error().code, "invalid_input");
    return got.error().message;
}

TEST(IpcParamsTest, PlainReadersCheckPresenceAndTypeOnly) {
    const ParamJson p = {{"projectId", "5"},     {"num", 5},       {"days", 0},
                         {"neg", -1},            {"big", 4294967296LL}, {"half", 1.5},
                         {"whole", 2.0},         {"list", ParamJson::array()},
                         {"mixed", {"a", 1}},    {"one", "a"},     {"nil", nullptr},
                         {"flag", "true"},       {"off", false}};
    EXPECT_EQ(*read_text_param(p, "projectId"), "5");
    EXPECT_EQ(params_fault(read_text_param(p, "num")),
              "param \"num\": invalid type: integer `5`, expected a string");
    EXPECT_EQ(params_fault(read_text_param(ParamJson::array(), "projectId")),
              "param \"projectId\": invalid type: null, expected a string");
    EXPECT_EQ(params_fault(read_text_param(p, "ProjectId")),
              "param \"ProjectId\": invalid type: null, expected a string");
    EXPECT_FALSE(read_optional_text_param(p, "nil")->has_value());

    EXPECT_EQ(read_optional_u32_param(p, "days")->value(), 0u);
    EXPECT_FALSE(read_optional_u32_param(p, "nil")->has_value());
    EXPECT_EQ(params_fault(read_optional_u32_param(p, "neg")),
              "param \"neg\": invalid value: integer `-1`, expected u32");
    EXPECT_NE(params_fault(read_optional_u32_param(p, "big")).find("invalid value"),
              std::string::npos);
    for (const char* key : {"half", "whole"}) {
        EXPECT_NE(params_fault(read_optional_u32_param(p, key)).find("invalid type: floating point"),
                  std::string::npos)
            << key;
    }

    EXPECT_TRUE(read_text_list_param(p, "list")->empty());
    EXPECT_NE(params_fault(read_text_list_param(p, "mixed")).find("expected a string"),
              std::string::npos);
    EXPECT_NE(params_fault(read_text_list_param(p, "one")).find("expected a sequence"),
              std::string::npos);
    EXPECT_FALSE(read_optional_text_list_param(p, "nil")->has_value());

    EXPECT_EQ(*read_store_param({{"store", "google"}}), Store::google);
    EXPECT_EQ(*read_store_param({{"store", {{"apple", nullptr}}}}), Store::apple);
    EXPECT_NE(params_fault(read_store_param({{"store", "Apple"}})).find("unknown variant `Apple`"),
              std::string::npos);
    EXPECT_FALSE(read_refresh_param(ParamJson::object())->has_value());
    EXPECT_EQ(params_fault(read_refresh_param({{"refresh", "true"}})).substr(0, 21),
              "param \"refresh\": inva");
    EXPECT_EQ(read_refresh_param({{"refresh", false}})->value(), false);
    EXPECT_EQ(*read_import_format_param({{"format", "csv"}}), ImportFormat::csv);
}

TEST(IpcParamsTest, ReviewFiltersReadAsObjectsOrFullArrays) {
    for (const ParamJson& params : {ParamJson::object(), ParamJson{{"query", nullptr}}}) {
        EXPECT_FALSE(read_reviews_query_param(params)->has_value()) << params.dump();
    }
    const auto empty = read_reviews_query_param({{"query", ParamJson::object()}});
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(**empty, ReviewsQuery{});

    const auto object = read_reviews_query_param(
        {{"query", {{"days", 3651}, {"stars", {0, 6}}, {"replied", "unreplied"}, {"x", 1}}}});
    ASSERT_TRUE(object.has_value()) << object.error().message;
    EXPECT_EQ((*object)->days, 3651u);  // the view judges the range
    EXPECT_EQ((*object)->stars, (std::vector<std::uint8_t>{0, 6}));
    EXPECT_EQ((*object)->replied, ReplyFilter::unreplied);

    const auto array = read_reviews_query_param(
        {{"query", {7, nullptr, "us", nullptr, "crash", 10}}});
    ASSERT_TRUE(array.has_value()) << array.error().message;
    EXPECT_EQ((*array)->market, "us");
    EXPECT_EQ((*array)->limit, 10u);
    EXPECT_FALSE((*array)->stars.has_value());

    const std::vector<ParamJson> refused = {
        {{"query", {7, nullptr, "us", nullptr, "crash"}}},  // five of six
        {{"query", {{"days", -1}}}},
        {{"query", {{"days", 1.5}}}},
        {{"query", {{"replied", "Replied"}}}},
        {{"query", "all"}},
        {{"query", {{"stars", {1, "2"}}}}},
    };
    for (const auto& params : refused) {
        const auto got = read_reviews_query_param(params);
        EXPECT_EQ(params_fault(got).rfind("param \"query\": ", 0), 0u) << params.dump();
    }
    EXPECT_TRUE(read_public_reviews_query_param({{"query", {nullptr, "slow", nullptr, 50, 0}}})
                    .has_value());
    EXPECT_FALSE(read_public_reviews_query_param({{"query", {nullptr, "slow"}}}).has_value());
}

TEST(IpcParamsTest, EnumerationParametersNameTheirKey) {
    EXPECT_EQ(*read_export_format_param({{"format", "xlsx"}}), ExportFormat::xlsx);
    EXPECT_EQ(params_fault(read_export_format_param(ParamJson::object())).substr(0, 17),
              "param \"format\": i");
    EXPECT_EQ(*read_assistant_scope_param({{"scope", {{"optimizer", nullptr}}}}),
              AssistantScope::optimizer);
    EXPECT_NE(params_fault(read_assistant_scope_param({{"scope", {{"a", nullptr}, {"b", nullptr}}}})),
              "<ok>");
    EXPECT_FALSE(read_export_layout_param(ParamJson::object())->has_value());
    EXPECT_EQ(read_export_layout_param({{"layout", "fastlane"}})->value(),
              ScreenshotExportLayout::fastlane);
    EXPECT_NE(params_fault(read_export_layout_param({{"layout", 1}})), "<ok>");
}

// Each closure reads its parameters in the method's order before anything runs; a method whose
// view is still to come then answers that it is not available yet.
TEST(IpcParamsTest, QueryClosuresReadTheirParametersInOrder) {
    struct Case {
        std::string_view method;
        ParamJson params;
        std::string_view fault;  // the key named, or "" when the parameters pass
    };
    const std::vector<Case> cases = {
        {"get_board", nullptr, "projectId"},
        {"get_term", {{"projectId", "1"}, {"market", "us"}}, "keywordId"},
        {"get_actions", nullptr, ""},
        {"get_actions", {{"projectId", 5}}, "projectId"},
        {"get_dashboard", ParamJson::array({1}), ""},
        {"get_ratings", {{"projectId", "1"}, {"days", -1}}, "days"},
        {"get_change_impact", {{"projectId", "1"}}, ""},
        {"get_public_reviews", {{"store", "Apple"}}, "store"},
        {"get_public_reviews", {{"store", "apple"}}, "country"},
        {"get_public_reviews", {{"store", "apple"}, {"country", "us"}}, "appIds"},
        {"get_public_reviews",
         {{"store", "apple"}, {"country", "us"}, {"appIds", {"1"}}, {"query", {{"stars", {0, 6}}}}},
         ""},
        {"get_review_insights", {{"store", "google"}, {"appIds", "x"}}, "appIds"},
        {"get_rival_reviews", {{"projectId", "1"}, {"appId", 3}}, "appId"},
        {"get_reviews", {{"projectId", "1"}, {"query", {{"replied", "Replied"}}}}, "query"},
        {"export_data", {{"projectId", "1"}, {"what", "keywords"}}, "format"},
        {"export_screenshots", {{"projectId", "1"}, {"layout", "tar"}}, "layout"},
        {"export_screenshots", {{"projectId", "1"}}, ""},
        {"get_assistant", {{"projectId", "1"}, {"scope", "chat"}}, "scope"},
        {"get_product_page_searches", {{"projectId", "1"}, {"locale", "en-US"}}, "keywords"},
        {"get_optimizer", ParamJson::object(), "projectId"},
        {"mcp_clients", nullptr, ""},
    };
    for (const auto& c : cases) {
        auto made = make_query_closure(c.method, c.params);
        ASSERT_TRUE(made.has_value()) << c.method;
        if (c.fault.empty()) {
            ASSERT_TRUE(made->has_value()) << c.method << " " << made->error().message;
            continue;
        }
        ASSERT_FALSE(made->has_value()) << c.method << " " << c.params.dump();
        EXPECT_EQ(made->error().code, "invalid_input");
        const std::string prefix = "param \"" + std::string(c.fault) + "\": ";
        EXPECT_EQ(made->error().message.substr(0, prefix.size()), prefix)
            << c.method << " -> " << made->error().message;
    }
    EXPECT_FALSE(make_query_closure("list_markets", nullptr).has_value());
    EXPECT_FALSE(make_query_closure("get_baord", nullptr).has_value());
}

}  // namespace
}  // namespace vorlaquin::engine::ipc
