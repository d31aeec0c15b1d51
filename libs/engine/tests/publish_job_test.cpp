// The publish job end to end against fake consoles on 127.0.0.1: App Store versions and partial
// failures, taken names with AI proposals, Google Play's one edit, and an agent's approval that
// binds to the texts the owner saw.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "consoles_test_support.hpp"
#include "jobs_test_support.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/publish/publish_job.hpp"
#include "vorlaquin/engine/runner.hpp"
#include "vorlaquin/storage/jobs.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/listing_coverage.hpp"
#include "vorlaquin/storage/listings.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace vorlaquin::engine {
namespace {

using nlohmann::json;

// Answers every AI request with the same names and counts the requests.
class PublishNamesProvider final : public testing::AnsweringProvider {
  public:
    Result<ai::AiAnswer, AiError> run(const ai::AiRequest&, std::stop_token) const override {
        ++asked;
        ai::AiAnswer answer;
        answer.text = R"({"names":["Foo Notes","Jotter"]})";
        return answer;
    }
    mutable std::atomic<int> asked{0};
};

const std::string kVersions = "/v1/apps/123/appStoreVersions";
const std::string kVersionLocalizations = "/v1/appStoreVersionLocalizations";
const std::string kAppInfoLocalizations = "/v1/appInfoLocalizations";

std::string version_json(const std::string& id, const std::string& number,
                         const std::string& state) {
    return R"({"type":"appStoreVersions","id":")" + id +
           R"(","attributes":{"platform":"IOS","versionString":")" + number +
           R"(","appStoreState":")" + state + R"("}})";
}

class PublishJobTest : public testing::ConsolesFixture {
  protected:
    void extend(EngineConfig& config) override {
        config.preset_ai_provider = provider_;
    }
    void SetUp() override {
        ConsolesFixture::SetUp();
        save_settings({{"aiProvider", "codex"}});
        const AppleSecret secret{testing::kConsoleIssuer, testing::kConsoleKeyId,
                                 testing::console_asc_pem()};
        const auto account = add_account(Store::apple, "ASC", testing::kConsoleIssuer, "asc.key",
                                         write_apple_secret_json(secret));
        project_ = add_app(Store::apple, "123", storage::ProjectKind::mine, account);
        set_listings(project_);
        asc_.set_default("GET", "/v1/apps/123", testkit::fake_json(R"({"data":{"type":"apps",
            "id":"123","attributes":{"name":"Foo","bundleId":"b","primaryLocale":"en-US"}}})"));
        asc_.set_default("GET", "/v1/apps/123/appInfos", testkit::fake_json(R"({"data":[
            {"type":"appInfos","id":"ai1","attributes":{"state":"PREPARE_FOR_SUBMISSION"}}]})"));
        asc_.set_default("GET", "/v1/appInfos/ai1/appInfoLocalizations",
                         testkit::fake_json(R"({"data":[]})"));
        asc_.set_default("GET", "/v1/appStoreVersions/v2/appStoreVersionLocalizations",
                         testkit::fake_json(R"({"data":[]})"));
        asc_.set_default("POST", kVersionLocalizations, testkit::fake_json(R"({"data":
            {"type":"appStoreVersionLocalizations","id":"vl","attributes":{"locale":"en-US"}}})"));
        asc_.set_default("POST", kAppInfoLocalizations, testkit::fake_json(R"({"data":
            {"type":"appInfoLocalizations","id":"il","attributes":{"locale":"en-US"}}})"));
    }
    void set_listings(std::int64_t project) {
        ASSERT_TRUE(change_optimizer_doc(*engine_, project, [](OptimizerDoc& doc) -> ApiStatus {
            doc.state.main_locale = "en-US";
            ListingOption option;
            option.id = "opt-1";
            option.listing = {"en-US", "Foo", "Notes that stick", "notes,jot"};
            doc.state.options = {option};
            doc.state.chosen_option_id = "opt-1";
            for (const char* locale : {"de-DE", "fr-FR"}) {
                LocaleDraft draft;
                draft.locale = locale;
                draft.listing = {locale, std::string("Foo ") + locale, "Notizen", "notizen"};
                draft.status = LocaleStatus::ready;
                doc.state.locales.push_back(draft);
            }
            doc.last_publish = wire::Value::string("earlier");
            return {};
        }));
    }
    void editable_version(const std::string& number) {
        asc_.set_default("GET", kVersions,
                         testkit::fake_json("{\"data\":[" +
                                            version_json("v2", number, "PREPARE_FOR_SUBMISSION") +
                                            "]}"));
    }
    ApiStatus publish(tasks::Publish task) {
        JobContext ctx(*engine_, std::nullopt, std::stop_token{}, project_);
        return run_publish(ctx, task);
    }
    OptimizerDoc doc() { return *load_optimizer_doc(*engine_, project_); }
    std::vector<storage::StoredListing> stored() {
        return db([&](storage::Connection& conn) {
            return storage::read_project_listings(conn, project_);
        });
    }
    // Runs the next queued job through the pump's own steps and gives its row.
    storage::JobRow run_next_job() {
        auto claimed = claim_next_job(*engine_);
        if (!claimed || !claimed->has_value()) {
            ADD_FAILURE() << "no job to run";
            return {};
        }
        const auto id = (*claimed)->row.id;
        engine_->running_jobs.fetch_add(1);  // as the pump counts the jobs it starts
        run_job(engine_, std::move(**claimed));
        return db([&](storage::Connection& conn) { return storage::read_job(conn, id); });
    }

    std::shared_ptr<PublishNamesProvider> provider_ = std::make_shared<PublishNamesProvider>();
    std::int64_t project_ = 0;
};

TEST_F(PublishJobTest, AppStoreVersionIsPickedCreatedOrRenamed) {
    // No editable and no parsable version: "1.0" is created.
    asc_.set_default("GET", kVersions, testkit::fake_json("{\"data\":[" +
                                                          version_json("v0", "beta", "READY_FOR_SALE") +
                                                          "]}"));
    asc_.set_default("POST", "/v1/appStoreVersions",
                     testkit::fake_json("{\"data\":" + version_json("v2", "1.0", "PREPARE_FOR_SUBMISSION") + "}"));
    auto done = publish({project_});
    ASSERT_TRUE(done) << done.error().message;
    const auto created = asc_.requests_to("/v1/appStoreVersions");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(json::parse(created[0].body)["data"]["attributes"]["versionString"], "1.0");
    auto report = wire::to_ordered_json(*doc().last_publish);
    EXPECT_EQ(report["version_action"], json({{"kind", "created"}}));
    EXPECT_EQ(doc().state.last_published_version, "1.0");

    // An editable 2.0 and the chosen 2.1: renamed.
    editable_version("2.0");
    asc_.set_default("PATCH", "/v1/appStoreVersions/v2",
                     testkit::fake_json("{\"data\":" + version_json("v2", "2.1", "PREPARE_FOR_SUBMISSION") + "}"));
    done = publish({project_, "2.1"});
    ASSERT_TRUE(done) << done.error().message;
    report = wire::to_ordered_json(*doc().last_publish);
    EXPECT_EQ(report["version_action"], json({{"kind", "renamed"}, {"from", "2.0"}}));
    EXPECT_EQ(report["version_string"], "2.1");
    EXPECT_EQ(report["submitted_for_review"], false);
    EXPECT_EQ(report["locales"].size(), 3u);
    for (const auto& row : stored()) EXPECT_EQ(row.source, storage::ListingSource::console);

    struct Case {
        std::string version;
        std::optional<std::string> locale;
        std::optional<std::string> title;
        std::string message;
    };
    const Case cases[] = {
        {"2.0", std::nullopt, std::nullopt,
         "App Store Connect cannot take a new version while version 2.0 is in review. Wait until "
         "the review ends, or remove it from review in App Store Connect (the version becomes "
         "editable and the next publish writes into it)."},
        {"2.1", "pt_BR", std::nullopt, "invalid input: invalid locale 'pt_BR'"},
        {"2.1", "de-DE", std::string(31, 'x'), "invalid input: de-DE: Title is 31 characters (limit 30)"},
    };
    asc_.set_default("GET", kVersions, testkit::fake_json("{\"data\":[" +
                                                          version_json("v1", "2.0", "IN_REVIEW") +
                                                          "]}"));
    for (const Case& c : cases) {
        if (c.locale) {
            editable_version("2.1");
            ASSERT_TRUE(change_optimizer_doc(*engine_, project_, [&](OptimizerDoc& d) -> ApiStatus {
                d.state.locales[0].locale = *c.locale;
                d.state.locales[0].listing.locale = *c.locale;
                if (c.title) d.state.locales[0].listing.title = c.title;
                return {};
            }));
        }
        const auto writes = asc_.requests_to(kVersionLocalizations).size();
        const auto failed = publish({project_, c.version});
        ASSERT_FALSE(failed) << c.message;
        EXPECT_EQ(failed.error(), api_error(codes::console_error, c.message));
        EXPECT_EQ(asc_.requests_to(kVersionLocalizations).size(), writes);
    }
}

TEST_F(PublishJobTest, AFailedLocaleRecordsTheOthersAndATakenNameGetsProposals) {
    editable_version("2.0");
    asc_.enqueue("POST", kVersionLocalizations, testkit::fake_json(R"({"data":
        {"type":"appStoreVersionLocalizations","id":"vl1","attributes":{"locale":"en-US"}}})"));
    asc_.enqueue("POST", kVersionLocalizations, testkit::fake_json(R"({"data":
        {"type":"appStoreVersionLocalizations","id":"vl2","attributes":{"locale":"de-DE"}}})"));
    asc_.enqueue("POST", kVersionLocalizations, testkit::fake_json("{}", 500));
    const auto failed = publish({project_, "2.0"});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(),
              api_error(codes::console_error,
                        "Some locales failed: fr-FR: App Store Connect API error 500: HTTP 500"));
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].locale, "de-DE");
    EXPECT_EQ(rows[1].locale, "en-US");
    for (const auto& row : rows) EXPECT_EQ(row.source, storage::ListingSource::console);
    EXPECT_EQ(doc().last_publish, wire::Value::string("earlier"));

    // The English name is taken: the rest goes out, the AI proposes names, the job warns.
    asc_.enqueue("POST", kAppInfoLocalizations,
                 testkit::fake_json(R"({"errors":[{"code":"ENTITY_ERROR.ATTRIBUTE.INVALID.DUPLICATE",
                     "detail":"taken","source":{"pointer":"/data/attributes/name"}}]})",
                                    409));
    const auto job = db([&](storage::Connection& conn) -> storage::StorageResult<std::int64_t> {
        const storage::NewJob row{"publish", project_, true, 0, R"({"task":"publish"})", 2};
        const auto inserted = VQ_TRY(storage::insert_job(conn, row, clock_->now()));
        VQ_TRY(storage::start_job(conn, inserted.id, clock_->now()));
        return inserted.id;
    });
    JobContext ctx(*engine_, job, std::stop_token{}, project_);
    const auto done = run_publish(ctx, tasks::Publish{project_, "2.0"});
    ASSERT_TRUE(done) << done.error().message;
    const OptimizerDoc after = doc();
    ASSERT_EQ(after.state.renames.size(), 1u);
    EXPECT_EQ(after.state.renames[0].from, "Foo");
    EXPECT_EQ(after.state.renames[0].proposals, (std::vector<std::string>{"Foo Notes", "Jotter"}));
    EXPECT_EQ(after.state.renames[0].note, "another app uses the name; pick a name to upload");
    EXPECT_EQ(provider_->asked.load(), 1);
    EXPECT_EQ(job_warning(ctx),
              "Name taken in 1 language (en-US \u201cFoo\u201d): the rest was uploaded; pick a "
              "name in Rurorad Edodev and upload it");
}

TEST_F(PublishJobTest, GooglePlayCommitsOneEditAndRecomputesCoverage) {
    const auto account = add_play_account("Play", "play.key", {"com.foo"});
    const auto play = add_app(Store::google, "com.foo", storage::ProjectKind::mine, account);
    set_listings(play);
    ASSERT_TRUE(change_optimizer_doc(*engine_, play, [](OptimizerDoc& d) -> ApiStatus {
        d.state.locales.clear();
        d.state.options[0].listing = {"en-US", "Foo", std::nullopt, std::nullopt, "Short one"};
        return {};
    }));
    const std::string edit = play_.edits_path("com.foo") + "/e1";
    play_.allow("com.foo");
    play_.server.set_default("GET", edit + "/listings",
                             testkit::fake_json(R"({"listings":[{"language":"en-US","title":"Foo",
                                 "shortDescription":"Old","fullDescription":"Long"}]})"));
    play_.server.set_default("PATCH", edit + "/listings/en-US",
                             testkit::fake_json(R"({"language":"en-US","title":"Foo",
                                 "shortDescription":"Short one","fullDescription":"Long"})"));
    play_.server.set_default("POST", edit + ":validate", testkit::fake_json(R"({"id":"e1"})"));
    play_.server.set_default("POST", edit + ":commit", testkit::fake_json(R"({"id":"e1"})"));
    // Coverage: "short one" is covered after the publish, a hidden keyword loses its row.
    const auto [shown, hidden] = db([&](storage::Connection& conn)
                                        -> storage::StorageResult<std::pair<std::int64_t, std::int64_t>> {
        const auto a = VQ_TRY(storage::insert_keyword(conn, play, "short one",
                                                      storage::KeywordSource::manual,
                                                      storage::Section::idea, clock_->now()));
        const auto b = VQ_TRY(storage::insert_keyword(conn, play, "gone",
                                                      storage::KeywordSource::manual,
                                                      storage::Section::idea, clock_->now()));
        VQ_TRY(storage::set_keyword_hidden(conn, b.id, true, clock_->now()));
        VQ_TRY(storage::replace_project_markets(conn, play, {"us"}));
        for (const auto& keyword : {a, b}) {
            VQ_TRY(storage::upsert_term(conn, keyword.id, "us", keyword.label,
                                        storage::TermSource::verbatim, clock_->now()));
        }
        VQ_TRY(storage::save_listing_coverage(conn, play, {{"us", "gone", std::nullopt, b.id, false},
                                                            {"us", "short one", std::nullopt, a.id, false}},
                                              clock_->now()));
        return std::pair{a.id, b.id};
    });

    JobContext ctx(*engine_, std::nullopt, std::stop_token{}, play);
    const auto done = run_publish(ctx, tasks::Publish{play});
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(play_.server.requests_to(edit + "/listings/en-US").size(), 1u);
    EXPECT_EQ(json::parse(play_.server.requests_to(edit + "/listings/en-US")[0].body),
              json({{"shortDescription", "Short one"}}));
    ASSERT_EQ(play_.server.requests_to(edit + ":commit").size(), 1u);
    EXPECT_NE(play_.server.requests_to(edit + ":commit")[0].target.find("changesNotSentForReview=true"),
              std::string::npos);
    EXPECT_EQ(play_.server.requests_to(edit + ":validate").size(), 1u);

    const OptimizerDoc after = *load_optimizer_doc(*engine_, play);
    const json report = wire::to_ordered_json(*after.last_publish);
    EXPECT_EQ(report["package"], "com.foo");
    EXPECT_EQ(report["committed"], true);
    EXPECT_FALSE(report.contains("version_string"));
    EXPECT_EQ(after.state.last_published_version, std::nullopt);
    const auto coverage = db([&](storage::Connection& conn) {
        return storage::list_listing_coverage(conn, play);
    });
    ASSERT_EQ(coverage.size(), 1u);
    EXPECT_EQ(coverage[0].keyword_id, shown);
    EXPECT_TRUE(coverage[0].covered);
    EXPECT_NE(coverage[0].keyword_id, hidden);
}

TEST_F(PublishJobTest, AnAgentsApprovalBindsToTheTextsTheOwnerSaw) {
    editable_version("2.0");
    host_->approve = true;
    const auto agent = [&](const json& action) {
        auto read = read_window_action(action);
        EXPECT_TRUE(read) << read.error().message;
        return run_action(*engine_, *read, CommandOrigin::agent);
    };
    const auto queued = agent({{"type", "optimizer.publish"}, {"projectId", std::to_string(project_)}});
    ASSERT_TRUE(queued) << queued.error().message;
    EXPECT_NE(host_->last_summary.find("de-DE title: Foo de-DE"), std::string::npos);
    ASSERT_TRUE(run({{"type", "optimizer.locale.set"},
                     {"projectId", std::to_string(project_)},
                     {"locale", "de-DE"},
                     {"fields", {{"title", "Neu"}}}}));
    const auto job = run_next_job();
    EXPECT_EQ(job.state, storage::JobState::failed);
    EXPECT_EQ(job.error, std::string(kApprovalChangedMessage));
    EXPECT_TRUE(asc_.requests().empty());

    // Approved and unchanged: the job goes out.
    ASSERT_TRUE(agent({{"type", "optimizer.publish"}, {"projectId", std::to_string(project_)}}));
    const auto approved = run_next_job();
    EXPECT_EQ(approved.state, storage::JobState::done) << approved.error.value_or("");

    // Only What's New with the links not published: nothing is left to publish.
    const auto nothing = agent({{"type", "optimizer.publish"},
                                {"projectId", std::to_string(project_)},
                                {"fields", {"whats_new"}}});
    ASSERT_FALSE(nothing);
    EXPECT_EQ(nothing.error(), api_error(codes::invalid_input, kNothingSelectedMessage));
}

}  // namespace
}  // namespace vorlaquin::engine
