// An engine fixture for the command handler tests: projects, keywords and markets to start from,
// the jobs a command queued (decoded back into their tasks), the state changes it announced, and
// one check for an ApiError's code and message.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "engine_fixture.hpp"
#include "jobs_test_support.hpp"
#include "vorlaquin/engine/commands/handler.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/storage/jobs.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/settings.hpp"

namespace vorlaquin::engine {

// Runs one command of a test's own small set of payload types through the handler of its type.
template <class... Payloads>
HandlerResult run_command(Engine& engine, const std::variant<Payloads...>& command) {
    return std::visit([&](const auto& payload) { return run_command(engine, payload); }, command);
}

}  // namespace vorlaquin::engine

namespace vorlaquin::engine::testing {

struct ExpectedError {
    std::string code;
    std::string message;
};

inline ::testing::AssertionResult fails_with(const HandlerResult& result,
                                             const ExpectedError& expected) {
    if (result) return ::testing::AssertionFailure() << "succeeded";
    if (result.error().code != expected.code || result.error().message != expected.message) {
        return ::testing::AssertionFailure()
               << "failed with " << result.error().code << " \"" << result.error().message << "\"";
    }
    return ::testing::AssertionSuccess();
}

class CommandsFixture : public EngineFixture {
  protected:
    // Commands that queue AI work build the task's provider first; these stand in for the real
    // back ends.
    void configure(EngineConfig& config) override { config.ai_providers = ai_layer_; }
    void SetUp() override {
        EngineFixture::SetUp();
        events_.emplace(engine_->subscribe());
    }

    std::int64_t add_project_of(storage::ProjectKind kind, Store store,
                                std::optional<std::string> app_id, const std::string& name,
                                std::vector<std::string> markets = {"us"}) {
        return db([&](storage::Connection& conn) -> storage::StorageResult<std::int64_t> {
            auto row = storage::new_project_row(store, kind, name, markets.front());
            row.store_app_id = std::move(app_id);
            const auto id = VQ_TRY(storage::insert_project(conn, row, clock_->now())).id;
            VQ_TRY(storage::replace_project_markets(conn, id, markets));
            return id;
        });
    }
    std::int64_t add_idea(Store store = Store::apple) {
        return add_project_of(storage::ProjectKind::brainstorm, store, std::nullopt, "Idea");
    }

    std::int64_t add_keyword(std::int64_t project, const std::string& label) {
        return db([&](storage::Connection& conn) {
                   return storage::insert_keyword(conn, project, label,
                                                  storage::KeywordSource::manual,
                                                  storage::Section::idea, clock_->now());
               })
            .id;
    }
    storage::KeywordRow keyword(std::int64_t id) {
        return db([&](storage::Connection& conn) { return storage::read_keyword(conn, id); });
    }
    std::vector<storage::KeywordRow> keywords(std::int64_t project) {
        return db([&](storage::Connection& conn) { return storage::list_keywords(conn, project); });
    }
    storage::ProjectRow project(std::int64_t id) {
        return db([&](storage::Connection& conn) { return storage::read_project(conn, id); });
    }
    std::vector<std::string> markets(std::int64_t project) {
        return db([&](storage::Connection& conn) {
            return storage::list_project_markets(conn, project);
        });
    }
    void set_default_markets(Store store, const std::vector<std::string>& codes) {
        db([&](storage::Connection& conn) {
            return storage::save_setting(conn, storage::default_markets_key(store),
                                         nlohmann::json(codes), clock_->now());
        });
    }
    std::shared_ptr<FakeAiProviders> ai_layer_ = std::make_shared<FakeAiProviders>();

    void select_ai(std::string_view provider) { save_settings({{"aiProvider", provider}}); }

    // The tasks of the queued and running jobs, in pick order; each job is checked to be manual.
    std::vector<JobTask> queued_tasks() {
        std::vector<JobTask> out;
        for (const auto& row :
             db([](storage::Connection& conn) { return storage::list_active_jobs(conn); })) {
            EXPECT_TRUE(row.manual) << row.kind;
            auto task = decode_job_task_text(row.payload.value_or(""));
            EXPECT_TRUE(task.has_value()) << row.payload.value_or("");
            if (task) out.push_back(std::move(*task));
        }
        return out;
    }

    void expect_queued(const std::vector<JobTask>& expected) {
        EXPECT_EQ(queued_tasks(), expected);
    }

    // The project ids of each `state://changed` sent since the last call (none: not tied to
    // projects).
    std::vector<std::optional<std::vector<std::int64_t>>> state_changes() {
        std::vector<std::optional<std::vector<std::int64_t>>> out;
        while (true) {
            auto received = events_->try_recv();
            if (received.empty() || received.closed()) break;
            const EngineEvent* event = received.event();
            if (event == nullptr) continue;
            if (const auto* change = std::get_if<StateChanged>(event)) {
                out.push_back(change->project_ids);
            }
        }
        return out;
    }

    std::optional<EventReceiver> events_;
};

}  // namespace vorlaquin::engine::testing
