#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands_fixture.hpp"
#include "vorlaquin/engine/commands/queries.hpp"
#include "vorlaquin/storage/folders.hpp"

namespace vorlaquin::engine {
namespace {

using QueriesJson = nlohmann::json;

class QueryFrameTest : public testing::CommandsFixture {
  protected:
    ApiResult<QueriesJson> query(std::string_view method, const QueriesJson& params) {
        return run_query(*engine_, method, params);
    }
    std::int64_t queue_job(const std::string& kind, std::optional<std::int64_t> project) {
        return db([&](storage::Connection& conn) -> storage::StorageResult<std::int64_t> {
            storage::NewJob job;
            job.kind = kind;
            job.project_id = project;
            return VQ_TRY(storage::insert_job(conn, job, clock_->now())).id;
        });
    }
};

const QueriesJson* queries_market(const QueriesJson& list, std::string_view country) {
    for (const auto& row : list) {
        if (row["country"] == country) return &row;
    }
    return nullptr;
}

// ---- list_markets

TEST_F(QueryFrameTest, ListMarketsGivesEachStoresCatalogue) {
    const auto apple = query("list_markets", {{"store", "apple"}});
    ASSERT_TRUE(apple.has_value()) << apple.error().message;
    ASSERT_EQ(apple->size(), 175u);
    EXPECT_EQ((*apple)[0]["country"], "us");
    EXPECT_EQ((*apple)[0]["potential"], 10.0);
    EXPECT_EQ((*apple)[0]["platformSharePct"], 57.0);
    // The IPC form: keys in byte order.
    EXPECT_EQ((*apple)[0].begin().key(), "accessNote");

    const auto* ch = queries_market(*apple, "ch");
    ASSERT_NE(ch, nullptr);
    EXPECT_TRUE((*ch)["keywordLocale"].is_null());
    EXPECT_EQ((*ch)["searchLanguage"], "de");
    const auto* no = queries_market(*apple, "no");
    ASSERT_NE(no, nullptr);
    EXPECT_EQ((*no)["keywordLocale"], "en-GB");

    const auto google = query("list_markets", {{"store", "google"}, {"ignored", QueriesJson::array({1, 2})}});
    ASSERT_TRUE(google.has_value()) << google.error().message;
    EXPECT_EQ(google->size(), 53u);
    EXPECT_EQ(queries_market(*google, "cn"), nullptr);
    EXPECT_EQ((*google)[0]["platformSharePct"], 43.0);
    EXPECT_TRUE((*google)[0]["keywordLocale"].is_null());
}

TEST_F(QueryFrameTest, ParametersAreReadInOrderAndNamedWhenWrong) {
    struct Case {
        std::string_view method;
        QueriesJson params;
        std::string_view named;
    };
    const Case cases[] = {
        {"list_markets", {{"store", "Apple"}}, "store"},
        {"list_markets", QueriesJson::object(), "store"},
        {"list_markets", QueriesJson::array({1}), "store"},
        {"app_facts", QueriesJson::object(), "ids"},
        {"app_facts", {{"ids", "123"}, {"store", "apple"}, {"country", "us"}}, "ids"},
        {"get_apple_ads", {{"days", 30.5}, {"projectId", "1"}}, "days"},
        {"get_apple_ads", {{"days", -30}, {"projectId", "1"}}, "days"},
        {"get_apple_ads", {{"days", "30"}, {"projectId", "1"}}, "days"},
        {"get_apple_ads", {{"days", 4294967296LL}, {"projectId", "1"}}, "days"},
        {"search_store", {{"store", "apple"}, {"term", nullptr}}, "term"},
    };
    for (const auto& c : cases) {
        const auto got = query(c.method, c.params);
        ASSERT_FALSE(got.has_value()) << c.method << " " << c.params.dump();
        EXPECT_EQ(got.error().code, "invalid_input");
        const std::string prefix = "param \"" + std::string(c.named) + "\": ";
        EXPECT_EQ(got.error().message.substr(0, prefix.size()), prefix)
            << c.params.dump() << " -> " << got.error().message;
    }
}

TEST_F(QueryFrameTest, OptionalNullCountsAsAbsentAndNamesMatchExactly) {
    // A null optional is absent: the call goes past the reader to the method itself.
    const auto project = add_project_of(storage::ProjectKind::mine, Store::apple, "1", "Notes");
    const auto pricing =
        query("get_pricing", {{"refresh", nullptr}, {"projectId", std::to_string(project)}});
    ASSERT_FALSE(pricing.has_value());
    EXPECT_EQ(pricing.error().code, "unsupported");

    for (std::string_view name : {"List_markets", "list_markets ", "nothing"}) {
        const auto got = query(name, {{"store", "apple"}});
        ASSERT_FALSE(got.has_value()) << name;
        EXPECT_EQ(got.error().code, "not_found");
        EXPECT_EQ(got.error().message, "unknown method \"" + std::string(name) + "\"");
    }
}

TEST_F(QueryFrameTest, UpdateStatusGivesTheHostsAnswerWithAnyParams) {
    const auto got = query("update_status", QueriesJson::array({1}));
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_TRUE(got->is_object());
    EXPECT_TRUE(got->contains("current"));
}

// ---- wait and dispatch

TEST_F(QueryFrameTest, WaitIsIdleAtOnceWithoutWork) {
    const auto got = query("wait", QueriesJson::object());
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ((*got)["idle"], true);
    EXPECT_EQ((*got)["jobs"], QueriesJson::array());
    EXPECT_TRUE(clock_->sleeps().empty());
}

TEST_F(QueryFrameTest, WaitWithZeroLimitCountsOnceWhileAJobIsActive) {
    const auto project = add_project_of(storage::ProjectKind::mine, Store::apple, "1", "Notes");
    const auto job = queue_job("check", project);
    const auto got = query("wait", {{"timeoutMs", 0}});
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ((*got)["idle"], false);
    ASSERT_EQ((*got)["jobs"].size(), 1u);
    EXPECT_EQ((*got)["jobs"][0]["id"], std::to_string(job));
    EXPECT_TRUE(clock_->sleeps().empty());
}

TEST_F(QueryFrameTest, WaitLimitTakesWholeNumbersCappedAndDefaultsOtherwise) {
    using std::chrono::milliseconds;
    const std::pair<QueriesJson, milliseconds> cases[] = {
        {{{"timeoutMs", 1000000}}, milliseconds(600000)},
        {{{"timeoutMs", 250}}, milliseconds(250)},
        {{{"timeoutMs", -5}}, milliseconds(120000)},
        {{{"timeoutMs", 2.5}}, milliseconds(120000)},
        {{{"timeoutMs", "100"}}, milliseconds(120000)},
        {QueriesJson(), milliseconds(120000)},
    };
    for (const auto& [params, limit] : cases) EXPECT_EQ(wait_limit(params), limit) << params.dump();
}

TEST_F(QueryFrameTest, WaitPollsUntilTheLimitWhileTheQueueStaysBusy) {
    queue_job("check", std::nullopt);
    const auto got = query("wait", {{"timeoutMs", 100}});
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ((*got)["idle"], false);
    // 20 ms sleeps on the engine clock until the deadline has passed.
    EXPECT_EQ(clock_->sleeps().size(), 5u);
}

TEST_F(QueryFrameTest, MethodNamedCommandRunsAsAnAgentWithTheMethodsType) {
    const auto got = query("project.add", {{"type", "folder.create"},
                                           {"name", "Games"},
                                           {"store", "apple"},
                                           {"appIdOrUrl", "555"},
                                           {"kind", "mine"}});
    ASSERT_TRUE(got.has_value()) << got.error().code << " " << got.error().message;
    EXPECT_TRUE(got->is_null());
    const auto projects =
        db([](storage::Connection& conn) { return storage::list_projects(conn); });
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0].store_app_id, "555");
    EXPECT_TRUE(db([](storage::Connection& conn) { return storage::list_folders(conn); }).empty());
}

TEST_F(QueryFrameTest, DispatchAndMethodNamedCommandsReportTheirReadingErrors) {
    const auto no_action = query("dispatch", QueriesJson::object());
    ASSERT_FALSE(no_action.has_value());
    EXPECT_EQ(no_action.error().code, "invalid_input");
    EXPECT_NE(no_action.error().message.find("action"), std::string::npos)
        << no_action.error().message;

    for (const auto& params : {QueriesJson::array({1}), QueriesJson("x")}) {
        const auto got = query("folder.create", params);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error().code, "invalid_input");
        EXPECT_EQ(got.error().message, "params must be an object");
    }
    const auto unknown = query("no.such", QueriesJson::object());
    ASSERT_FALSE(unknown.has_value());
    EXPECT_EQ(unknown.error().code, "invalid_input");
    EXPECT_EQ(unknown.error().message.rfind("no.such: ", 0), 0u) << unknown.error().message;

    const auto created =
        query("dispatch", {{"action", {{"type", "folder.create"}, {"name", "Games"}}}});
    ASSERT_TRUE(created.has_value()) << created.error().message;
    EXPECT_TRUE(created->is_null());
    EXPECT_EQ(db([](storage::Connection& conn) { return storage::list_folders(conn); }).size(), 1u);
}

}  // namespace
}  // namespace vorlaquin::engine
