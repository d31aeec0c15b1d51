// The apps of the connected console accounts: App Store Connect apps with their draft names and
// public icons, Play packages saved, discovered and read, and adding them all as projects.
#include <gtest/gtest.h>

#include "consoles_store_fixture.hpp"
#include "vorlaquin/engine/consoles/console_apps.hpp"
#include "vorlaquin/engine/job_task.hpp"
#include "vorlaquin/engine/runner.hpp"
#include "vorlaquin/storage/jobs.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine::testing {
namespace {

using ConsoleAppsJson = nlohmann::json;

ConsoleAppsJson console_apps_asc_app(const std::string& id, const std::string& name) {
    return {{"type", "apps"},
            {"id", id},
            {"attributes", {{"name", name}, {"bundleId", "com.b" + id}, {"primaryLocale", "de-DE"}}}};
}

ConsoleAppsJson console_apps_info(const std::string& id, const std::string& state) {
    return {{"type", "appInfos"}, {"id", id}, {"attributes", {{"state", state}}}};
}

ConsoleAppsJson console_apps_info_name(const std::string& locale, const std::string& name) {
    return {{"type", "appInfoLocalizations"},
            {"id", "l-" + locale},
            {"attributes", {{"locale", locale}, {"name", name}}}};
}

testkit::FakeResponse console_apps_data(const std::vector<ConsoleAppsJson>& items) {
    return testkit::fake_json(ConsoleAppsJson{{"data", ConsoleAppsJson(items)}}.dump());
}

class ConsoleAppsTest : public ConsolesStoreFixture {
  protected:
    // App "1": live and a draft named in the primary locale; app "2": a draft only.
    void script_asc_apps() {
        asc_.set_default("GET", "/v1/apps",
                         console_apps_data({console_apps_asc_app("1", "Asc One"),
                                            console_apps_asc_app("2", "Asc Two")}));
        asc_.set_default("GET", "/v1/apps/1/appInfos",
                         console_apps_data({console_apps_info("i1-live", "READY_FOR_SALE"),
                                            console_apps_info("i1-draft", "PREPARE_FOR_SUBMISSION")}));
        asc_.set_default("GET", "/v1/appInfos/i1-draft/appInfoLocalizations",
                         console_apps_data({console_apps_info_name("en-US", "English"),
                                            console_apps_info_name("de-DE", " Entwurf ")}));
        asc_.set_default("GET", "/v1/apps/2/appInfos",
                         console_apps_data({console_apps_info("i2", "PREPARE_FOR_SUBMISSION")}));
        asc_.set_default("GET", "/v1/appInfos/i2/appInfoLocalizations",
                         console_apps_data({console_apps_info_name("de-DE", "Draft Two")}));
        store_.set_default(
            "GET", "/itunes-host/lookup",
            testkit::fake_json(R"({"resultCount":1,"results":[{"wrapperType":"software",
                "kind":"software","trackId":1,"trackName":"One",
                "artworkUrl512":"https://is1.example/image/thumb/a/512x512bb.png"}]})"));
    }
    std::string reporting_search() const { return kReportingPath + "apps:search"; }
};

TEST_F(ConsoleAppsTest, AppStoreAppsAreKeptOnceWithDraftNamesAndIconsOfReleasedAppsOnly) {
    script_asc_apps();
    const auto first = add_asc_account("First", "asc-1");
    add_asc_account("Second", "asc-2");
    add_app(Store::apple, "2", storage::ProjectKind::competitor);
    add_app(Store::google, "1");

    auto found = collect_console_apps(*engine_, Store::apple);
    ASSERT_TRUE(found) << found.error().message;
    ASSERT_EQ(found->apps.size(), 2u);
    const ConsoleApp& one = found->apps[0];
    EXPECT_EQ(one.account_id, std::to_string(first));
    EXPECT_EQ(one.id, "1");
    EXPECT_EQ(one.name, " Entwurf ");
    EXPECT_EQ(one.bundle_id, "com.b1");
    EXPECT_TRUE(one.released);
    EXPECT_TRUE(one.icon_url.has_value());
    EXPECT_FALSE(one.tracked);  // tracked in the other store only
    const ConsoleApp& two = found->apps[1];
    EXPECT_EQ(two.account_id, std::to_string(first));
    EXPECT_EQ(two.name, "Draft Two");
    EXPECT_FALSE(two.released);
    EXPECT_FALSE(two.icon_url.has_value());
    EXPECT_TRUE(two.tracked);
    EXPECT_TRUE(found->warnings.empty());

    const auto lookups = store_.requests_to("/itunes-host/lookup");
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_NE(lookups[0].query().find("id=1"), std::string::npos) << lookups[0].query();
    EXPECT_EQ(lookups[0].query().find("2"), std::string::npos) << lookups[0].query();

    const auto wire = console_apps_json(found->apps);
    EXPECT_EQ(wire[1].dump(),
              R"({"accountId":")" + std::to_string(first) +
                  R"(","store":"apple","id":"2","name":"Draft Two","bundleId":"com.b2",)"
                  R"("iconUrl":null,"released":false,"tracked":true})");
}

TEST_F(ConsoleAppsTest, PlayPackagesAreSavedDiscoveredAndReadWithOneWarningPerUnreadableApp) {
    play_.allow("com.saved.app");
    play_.allow("com.found.app");
    play_.deny("com.bad.app");
    play_.server.set_default("GET", reporting_search(), testkit::fake_json(R"({"apps":[
        {"packageName":"com.found.app"},{"packageName":"single"},{"packageName":" com.bad.app"},
        {"packageName":"com.saved.app"}]})"));
    store_.set_default("GET", "/store/apps/details", testkit::fake_text(404, "gone"));
    const auto account = add_play_account("Play", "play-ref", {"com.saved.app"});
    add_app(Store::google, "com.found.app");
    testkit::LogCapture logs;

    auto found = collect_console_apps(*engine_, Store::google);
    ASSERT_TRUE(found) << found.error().message;
    std::vector<std::string> ids;
    for (const auto& app : found->apps) ids.push_back(app.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"com.saved.app", "com.found.app"}));
    EXPECT_EQ(found->apps[0].account_id, std::to_string(account));
    EXPECT_EQ(found->apps[0].name, "A");  // the default language's title
    EXPECT_FALSE(found->apps[0].tracked);
    EXPECT_TRUE(found->apps[1].tracked);
    ASSERT_EQ(found->warnings.size(), 1u);
    EXPECT_TRUE(found->warnings[0].starts_with("com.bad.app: ")) << found->warnings[0];
    EXPECT_EQ(logs.with_message("Play app could not be read").size(), 1u);
    EXPECT_EQ(play_.opened("com.bad.app"), 2u);
    EXPECT_EQ(play_.opened("single"), 0u);

    const auto secret = parse_google_secret(keys_->secret("play-ref").value_or(""));
    ASSERT_TRUE(secret);
    EXPECT_EQ(secret->package_names,
              (std::vector<std::string>{"com.saved.app", "com.found.app", "com.bad.app"}));
    const auto added = logs.with_message("found Play apps the key can see");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(*added[0].field("added"), R"(["com.found.app","com.bad.app"])");
}

TEST_F(ConsoleAppsTest, DiscoveryFailuresFallBackToTheSavedNames) {
    play_.allow("com.saved.app");
    play_.server.set_default("GET", reporting_search(), testkit::fake_json("{}", 401));
    store_.set_default("GET", "/store/apps/details", testkit::fake_text(404, "gone"));
    add_play_account("Play", "play-ref", {"com.saved.app"});
    testkit::LogCapture logs;

    auto found = collect_console_apps(*engine_, Store::google);
    ASSERT_TRUE(found) << found.error().message;
    ASSERT_EQ(found->apps.size(), 1u);
    EXPECT_EQ(found->apps[0].id, "com.saved.app");
    EXPECT_EQ(play_.server.requests_to(reporting_search()).size(), 2u);
    EXPECT_EQ(logs.with_message("Play app discovery unavailable; using the saved packages").size(), 1u);
}

TEST(ConsoleAppsPackages, NewNamesAreTrimmedUniqueAndNotSavedYet) {
    EXPECT_EQ(new_play_packages({" com.a.b", "com.c.d"},
                                {"com.a.b", " com.c.d ", "", "com.e.f", "com.e.f ", " com.a.b"}),
              (std::vector<std::string>{"com.a.b", "com.e.f"}));
}

TEST_F(ConsoleAppsTest, AddingAllAddsTheUntrackedAppsAsOwnProjectsWithTheirSetUp) {
    script_asc_apps();
    add_asc_account("First", "asc-1");
    add_app(Store::apple, "1", storage::ProjectKind::competitor);

    ASSERT_TRUE(run({{"type", "project.addAll"}, {"store", "apple"}}));
    auto claimed = claim_next_job(*engine_);
    ASSERT_TRUE(claimed && claimed->has_value());
    const auto task = decode_job_task_text((*claimed)->row.payload.value_or(""));
    ASSERT_TRUE(task) << task.error();
    EXPECT_EQ(*task, JobTask{tasks::AddAll{Store::apple}});
    const auto job_id = (*claimed)->row.id;
    run_job(engine_, std::move(**claimed));

    const auto job = db([&](storage::Connection& conn) { return storage::read_job(conn, job_id); });
    EXPECT_EQ(job.state, storage::JobState::done) << job.error.value_or("");
    EXPECT_EQ(job.done_units, 1u);
    EXPECT_EQ(job.total_units, 1u);
    const auto added = db([](storage::Connection& conn) {
        return storage::find_project_by_app(conn, Store::apple, "2");
    });
    ASSERT_TRUE(added);
    EXPECT_EQ(added->kind, storage::ProjectKind::mine);
    std::vector<JobTask> queued;
    for (const auto& row : db([](storage::Connection& conn) { return storage::list_active_jobs(conn); })) {
        if (row.project_id != added->id) continue;
        auto queued_task = decode_job_task_text(row.payload.value_or(""));
        ASSERT_TRUE(queued_task) << queued_task.error();
        queued.push_back(*queued_task);
    }
    const std::vector<JobTask> expected = {JobTask{tasks::SetupProject{added->id, true, std::nullopt}}};
    EXPECT_EQ(queued, expected);
}

}  // namespace
}  // namespace vorlaquin::engine::testing
