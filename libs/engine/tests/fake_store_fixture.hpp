// An engine whose store clients talk to a fake store server (libs/testkit) on 127.0.0.1, over a
// migrated in-memory database, a manual clock (UTC as local time) and a data bundle the test may
// adjust, plus the answers of the fake App Store search and search hints.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/storage/terms.hpp"
#include "vorlaquin/store-apple/client.hpp"
#include "vorlaquin/store-google/client.hpp"
#include "vorlaquin/testkit/fake_http_server.hpp"

namespace vorlaquin::engine::testing {

inline constexpr std::string_view kFakeAppleSearchPath =
    "/search-host/WebObjects/MZStore.woa/wa/search";
inline constexpr std::string_view kFakeAppleHintsPath =
    "/search-host/WebObjects/MZSearchHints.woa/wa/hints";
inline constexpr std::string_view kFakeAppleLookupPath = "/itunes-host/lookup";

// An App Store web search answer listing `ids`, each with its own record.
inline std::string fake_apple_search_answer(const std::vector<std::string>& ids) {
    nlohmann::json bubble = nlohmann::json::array();
    nlohmann::json lockups = nlohmann::json::object();
    for (const auto& id : ids) {
        bubble.push_back({{"id", id}});
        lockups[id] = {{"id", id}, {"name", "App " + id}};
    }
    return nlohmann::json{
        {"pageData", {{"bubbles", {{{"name", "software"}, {"results", bubble}}}}}},
        {"storePlatformData", {{"native-search-lockup", {{"results", lockups}}}}}}
        .dump();
}

// An App Store search hints answer with `hints` in order.
inline std::string fake_apple_hints_answer(const std::vector<std::string>& hints) {
    std::string body = "<plist><dict><key>hints</key><array>";
    for (const auto& h : hints) body += "<dict><key>term</key><string>" + h + "</string></dict>";
    return body + "</array></dict></plist>";
}

// A data bundle made of the embedded scoring tables with the test's changes.
class AdjustableBundle final : public DataBundleSource {
  public:
    explicit AdjustableBundle(std::shared_ptr<const DataBundle> bundle)
        : bundle_(std::move(bundle)) {}
    Result<std::shared_ptr<const DataBundle>, std::string> current() override { return bundle_; }

  private:
    std::shared_ptr<const DataBundle> bundle_;
};

class FakeStoreFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        auto tables = rules::load_bundled_scoring_tables();
        ASSERT_TRUE(tables.has_value());
        rules::ScoringTables adjusted = **tables;
        adjust_tables(adjusted);
        auto bundle = std::make_shared<DataBundle>();
        bundle->scoring = std::make_shared<const rules::ScoringTables>(std::move(adjusted));
        bundle->version = 3;
        bundle->prompts = std::make_shared<const ai::PromptPack>(ai::bundled_prompt_pack());

        EngineConfig config;
        config.db = memory_db();
        config.clock_override = clock;
        config.http_clock = clock;
        config.secrets = std::make_shared<KeychainSecretStore>(std::make_shared<MemoryKeychain>());
        config.pump_interval = std::chrono::hours(1);
        config.utc_offset_override = 0;
        config.data_bundle = std::make_shared<AdjustableBundle>(std::move(bundle));
        netkit::HttpClientConfig http_config;
        http_config.proxy = netkit::ProxySetting::off();
        http_config.request_timeout = netkit::Duration{5'000};
        auto http = netkit::build_http_client(http_config, clock);
        ASSERT_TRUE(http.has_value());
        config.http = *http;
        store_apple::AppStoreConfig apple;
        apple.search_base = server.base_url() + "/search-host";
        apple.itunes_base = server.base_url() + "/itunes-host";
        config.app_store = std::make_shared<const store_apple::AppStoreClient>(
            store_apple::new_store_apple_client(*http, apple));
        auto play = std::make_shared<store_google::PlayStoreConfig>();
        play->base_url = server.base_url() + "/";
        play->use_rpc = false;
        config.play_store_settings = play;
        configure(config);
        auto built = new_engine(std::move(config));
        ASSERT_TRUE(built) << built.error().message;
        engine = std::move(*built);
    }

    // Lets a test change the scoring tables before the engine is built.
    virtual void adjust_tables(rules::ScoringTables&) {}
    // Lets a test change the rest of the configuration (an AI provider) before the engine is built.
    virtual void configure(EngineConfig&) {}

    // A context outside any job, stopped by `stop`.
    JobContext job() { return JobContext(*engine, std::nullopt, stop.get_token()); }

    void enqueue_apple_search(const std::vector<std::string>& ids) {
        server.enqueue("GET", kFakeAppleSearchPath,
                       testkit::fake_json(fake_apple_search_answer(ids)));
    }
    std::size_t apple_searches() const { return server.requests_to(kFakeAppleSearchPath).size(); }

    template <class F>
    auto db(F&& step) {
        auto result = with_db(*engine, std::forward<F>(step));
        EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().message);
        if constexpr (!std::is_void_v<typename decltype(result)::value_type>) {
            return std::move(*result);
        }
    }

    // A project of `store` with the markets and the phrases (one keyword each, a term per market).
    std::int64_t add_tracked_project(Store store, const std::vector<std::string>& markets,
                                     const std::vector<std::string>& phrases) {
        return db([&](storage::Connection& conn) -> storage::StorageResult<std::int64_t> {
            auto row = storage::new_project_row(store, storage::ProjectKind::mine, "Mine",
                                                markets.front());
            row.store_app_id = store == Store::apple ? "100" : "com.mine.app";
            const auto project = VQ_TRY(storage::insert_project(conn, row, clock->now())).id;
            VQ_TRY(storage::replace_project_markets(conn, project, markets));
            for (const auto& phrase : phrases) {
                const auto keyword =
                    VQ_TRY(storage::insert_keyword(conn, project, phrase,
                                                   storage::KeywordSource::manual,
                                                   storage::Section::idea, clock->now()))
                        .id;
                for (const auto& market : markets) {
                    VQ_TRY(storage::upsert_term(conn, keyword, market, phrase,
                                                storage::TermSource::manual, clock->now()));
                }
            }
            return project;
        });
    }

    testkit::FakeHttpServer server;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<Engine> engine;
    std::stop_source stop;
};

}  // namespace vorlaquin::engine::testing
