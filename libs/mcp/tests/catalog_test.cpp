#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "vorlaquin/mcp/catalog.hpp"
#include "vorlaquin/mcp/schema.hpp"

namespace vorlaquin::mcp {
namespace {

using CatalogJson = nlohmann::json;

const ToolDef& catalog_tool(std::string_view name) {
    const ToolCatalog& catalog = tool_catalog();
    const auto position = catalog.find(name);
    EXPECT_TRUE(position.has_value()) << name;
    return catalog.tools().at(position.value_or(0));
}

bool catalog_accepts(std::string_view name, const CatalogJson& arguments) {
    const ToolCatalog& catalog = tool_catalog();
    return catalog.check_arguments(catalog.find(name).value(), arguments).empty();
}

TEST(CatalogTest, BuildsEveryRecordInOrderWithUniqueNamesAndCompiledSchemas) {
    // A fresh build compiles every schema; a schema that does not compile throws here.
    const ToolCatalog catalog = ToolCatalog::build();
    const auto& tools = catalog.tools();
    // The first 53 tools, then the job tools, which always close the list.
    ASSERT_EQ(tools.size(), 54U);
    EXPECT_EQ(tools.front().name, "get_overview");
    EXPECT_EQ(tools.at(24).name, "get_search_terms");
    EXPECT_EQ(tools.at(25).name, "get_ads_plan");
    EXPECT_EQ(tools.at(52).name, "fetch_popularity");
    EXPECT_EQ(tools.back().name, "wait_for_jobs");
    std::set<std::string> names;
    for (std::size_t i = 0; i < tools.size(); ++i) {
        EXPECT_TRUE(names.insert(tools[i].name).second) << tools[i].name;
        EXPECT_EQ(catalog.find(tools[i].name), i);
        EXPECT_EQ(tools[i].input_schema.at("type"), "object") << tools[i].name;
        EXPECT_EQ(tools[i].input_schema.at("additionalProperties"), false) << tools[i].name;
        EXPECT_EQ(tools[i].kind == ToolKind::action, !tools[i].action.empty()) << tools[i].name;
    }
    EXPECT_FALSE(catalog.find("Get_overview").has_value());
}

TEST(CatalogTest, ListingFormHoldsExactlyTheFiveMembers) {
    const CatalogJson listing = tool_catalog().listing();
    ASSERT_EQ(listing.size(), 1U);
    ASSERT_EQ(listing.at("tools").size(), 54U);
    for (const CatalogJson& tool : listing.at("tools")) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : tool.items()) keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<std::string>{"annotations", "description", "inputSchema",
                                                  "name", "title"}));
        EXPECT_EQ(tool.at("annotations").at("title"), tool.at("title"));
    }
}

TEST(CatalogTest, AiStatusListingIsTheFixedText) {
    const CatalogJson expected = CatalogJson::parse(R"({"annotations": {"destructiveHint": false,
        "idempotentHint": true, "openWorldHint": false, "readOnlyHint": true, "title": "AI providers"},
        "description": "Status of the local AI providers the app uses for brainstorming, suggestions, the optimizer and the assistant: installed / signed in / ready, current model and the next setup step when not ready.",
        "inputSchema": {"additionalProperties": false, "properties": {}, "type": "object"},
        "name": "get_ai_status", "title": "AI providers"})");
    EXPECT_EQ(tool_listing(catalog_tool("get_ai_status")).dump(), expected.dump());
    for (const char* name : {"get_popularity_status", "get_volume_calibration",
                             "list_rival_changes", "get_dashboard"}) {
        EXPECT_FALSE(catalog_tool(name).input_schema.contains("required")) << name;
        EXPECT_FALSE(catalog_accepts(name, {{"x", 1}})) << name;
    }
}

TEST(CatalogTest, HintsRenamesAndQueuedFlags) {
    const ToolDef& add_app = catalog_tool("add_app");
    EXPECT_EQ(add_app.kind, ToolKind::action);
    EXPECT_TRUE(add_app.queued);
    EXPECT_EQ(add_app.action, "project.add");
    EXPECT_EQ(add_app.renames,
              (std::vector<std::pair<std::string, std::string>>{{"app", "appIdOrUrl"}}));
    const CatalogJson listing = tool_listing(catalog_tool("create_ads_campaign"));
    EXPECT_EQ(
        listing.at("annotations").dump(),
        R"({"destructiveHint":true,"idempotentHint":false,"openWorldHint":true,"readOnlyHint":false,"title":"Create a paused Apple Ads campaign"})");
    EXPECT_EQ(catalog_tool("set_action_status").action, "actions.setStatus");
    EXPECT_FALSE(catalog_tool("set_action_status").queued);
    // The hint combinations of the small groups.
    for (const char* name : {"save_folder", "add_keywords"}) {
        const ToolDef& tool = catalog_tool(name);
        EXPECT_FALSE(tool.read_only || tool.destructive || tool.idempotent || tool.open_world)
            << name;
    }
}

TEST(CatalogTest, ActionCarriesRenamedArgumentsAndItsType) {
    const CatalogJson moved =
        tool_action(catalog_tool("move_project"), {{"projectId", "12"}, {"folderId", nullptr}});
    EXPECT_EQ(moved, (CatalogJson{{"folderId", nullptr}, {"id", "12"}, {"type", "project.move"}}));
    const CatalogJson linked = tool_action(catalog_tool("link_released_app"),
                                           {{"projectId", "p1"}, {"app", "123"}, {"kind", "mine"}});
    EXPECT_EQ(
        linked,
        (CatalogJson{
            {"appIdOrUrl", "123"}, {"id", "p1"}, {"kind", "mine"}, {"type", "project.link"}}));
    EXPECT_EQ(tool_action(catalog_tool("run_rank_check"), nullptr),
              (CatalogJson{{"type", "check.run"}}));
}

struct CatalogSchemaCase {
    const char* tool;
    const char* arguments;
    bool accepted;
};

TEST(CatalogTest, SchemasAcceptAndRefuse) {
    const std::string campaign =
        R"("projectId": "p", "accountId": "a", "country": "us", "name": "n", "currency": "USD", "dailyBudget": 5)";
    const std::vector<CatalogSchemaCase> cases{
        {"create_ads_campaign", R"({"projectId": "p"})", false},
        {"edit_keyword", R"({"keywordId": "k"})", false},
        {"edit_keyword", R"({"keywordId": "k", "hidden": false})", true},
        {"edit_keyword", R"({"keywordId": "k", "label": "x"})", true},
        {"move_project", R"({"projectId": "12", "folderId": null})", true},
        {"move_project", R"({"projectId": "12", "folderId": ""})", true},
        {"move_project", R"({"projectId": "12"})", false},
        {"suggest_keywords", R"({"projectId": "p", "count": 100})", true},
        {"suggest_keywords", R"({"projectId": "p", "count": 101})", false},
        {"add_app", R"({"store": "apple", "app": "1", "kind": "brainstorm"})", false},
        {"add_app", R"({"store": "apple", "app": "1", "kind": "mine", "ai": "codex"})", true},
        {"add_audit_competitor", R"({"projectId": "p", "appId": "a", "rating": 5})", true},
        {"add_audit_competitor", R"({"projectId": "p", "appId": "a", "rating": 5.5})", false},
        {"add_audit_competitor", R"({"projectId": "p", "appId": "a", "installs": 100000000000})",
         true},
        {"get_overview", R"({})", true},
        {"get_overview", R"({"projectId": "p"})", false},
        {"list_markets", R"({"featuredOnly": true})", false},
        {"get_term_detail", R"({"projectId": "p", "keywordId": "k", "market": "usa"})", false},
        {"get_term_detail", R"({"projectId": "p", "keywordId": "k", "market": "US", "topApps": 0})",
         true},
        {"get_change_impact", R"({"projectId": "p", "days": 14})", true},
        {"get_change_impact", R"({"projectId": "p", "days": 30})", false},
        {"get_change_impact", R"({"projectId": "p", "days": "7"})", false},
        {"get_app_facts", R"({"store": "apple", "ids": [], "country": "us"})", false},
        {"get_app_facts",
         R"({"store": "apple", "ids": ["123456789012345678901"], "country": "us"})", false},
        {"search_store", R"({"store": "apple", "term": "t", "country": "us", "limit": 201})",
         false},
        {"set_action_status", R"({"id": "a1", "status": "resolved"})", false},
        {"list_actions", R"({"status": "resolved"})", true},
        {"run_audit", R"({"projectId": "p", "options": {"countries": ["us"], "ai": "grok"}})",
         true},
        {"run_audit", R"({"projectId": "p", "options": {"other": 1}})", false},
        {"set_market_phrase", R"({"keywordId": "k", "market": "de", "phrase": ""})", true},
        {"run_rank_check", R"({"projectId": "p", "markets": []})", false},
        {"wait_for_jobs", R"({})", true},
        {"wait_for_jobs", R"({"jobId": "7", "timeoutSeconds": 50})", true},
        {"wait_for_jobs", R"({"timeoutSeconds": 0})", false},
        {"wait_for_jobs", R"({"timeoutSeconds": 51})", false},
    };
    for (const CatalogSchemaCase& c : cases) {
        EXPECT_EQ(catalog_accepts(c.tool, CatalogJson::parse(c.arguments)), c.accepted)
            << c.tool << " " << c.arguments;
    }
    struct CampaignCase {
        std::string extra;
        bool accepted;
    };
    const std::vector<CampaignCase> campaign_cases{
        {R"("bid": 1, "ownerApproved": true, "approval": "yes, go")", true},
        {R"("bid": 1, "approval": "yes, go")", false},
        {R"("bid": 1, "ownerApproved": false, "approval": "yes, go")", false},
        {R"("bid": 1, "ownerApproved": true, "approval": "ok")", false},
        {R"("bid": 0, "ownerApproved": true, "approval": "yes, go")", false},
        {R"("bid": 0.01, "ownerApproved": true, "approval": "yes, go", "keywords": [])", true},
    };
    for (const CampaignCase& c : campaign_cases) {
        const CatalogJson arguments = CatalogJson::parse("{" + campaign + ", " + c.extra + "}");
        EXPECT_EQ(catalog_accepts("create_ads_campaign", arguments), c.accepted) << c.extra;
    }
}

TEST(CatalogTest, ViolationMessagesNameThePlace) {
    const ToolCatalog& catalog = tool_catalog();
    const auto messages = catalog.check_arguments(*catalog.find("suggest_keywords"),
                                                  {{"projectId", "p"}, {"count", 101}});
    ASSERT_FALSE(messages.empty());
    bool names_count = false;
    for (const std::string& m : messages)
        names_count = names_count || m.find("count") != std::string::npos;
    EXPECT_TRUE(names_count);
}

}  // namespace
}  // namespace vorlaquin::mcp
