// Test doubles for the job-control tests: a clock whose sleeps wait for the test, a clock that runs
// a step at the next reading of the time, a stand-in AI layer, and engines built over them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/ai_provider.hpp"
#include "vorlaquin/engine/jobs.hpp"

namespace vorlaquin::engine::testing {

inline constexpr UtcTime kStart{std::chrono::milliseconds{1'700'000'000'000}};

// Time moves only by hand; every sleep (but one of zero length) blocks until the test releases
// it or the sleeper is stopped, so a test can act while a job pauses.
class HeldClock final : public Clock {
  public:
    UtcTime now() const override {
        std::lock_guard lock(mutex_);
        return wall_;
    }
    MonoTime monotonic() const override {
        std::lock_guard lock(mutex_);
        return MonoTime{} + (wall_ - kStart);
    }
    bool sleep_for(std::chrono::milliseconds duration, std::stop_token stop) override {
        std::unique_lock lock(mutex_);
        sleeps_.push_back(duration);
        changed_.notify_all();
        if (duration.count() == 0) return !stop.stop_requested();
        const auto generation = releases_;
        return changed_.wait_for(lock, stop, kPatience, [&] { return releases_ != generation; });
    }

    // Waits until `n` sleeps have begun.
    bool wait_sleeps(std::size_t n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return sleeps_.size() >= n; });
    }
    // Moves time on and ends every sleep under way.
    void release(std::chrono::milliseconds advance) {
        std::lock_guard lock(mutex_);
        wall_ += advance;
        ++releases_;
        changed_.notify_all();
    }
    std::vector<std::chrono::milliseconds> sleeps() const {
        std::lock_guard lock(mutex_);
        return sleeps_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    UtcTime wall_ = kStart;
    std::uint64_t releases_ = 0;
    std::vector<std::chrono::milliseconds> sleeps_;
};

// A manual clock that runs `step` once, at the next reading of the time.
class SteppingClock final : public Clock {
  public:
    UtcTime now() const override {
        std::function<void()> step;
        {
            std::lock_guard lock(mutex_);
            step = std::exchange(step_, nullptr);
        }
        if (step) step();
        return inner_.now();
    }
    MonoTime monotonic() const override { return inner_.monotonic(); }
    bool sleep_for(std::chrono::milliseconds d, std::stop_token stop) override {
        return inner_.sleep_for(d, std::move(stop));
    }
    void at_next_reading(std::function<void()> step) {
        std::lock_guard lock(mutex_);
        step_ = std::move(step);
    }

  private:
    mutable std::mutex mutex_;
    mutable std::function<void()> step_;
    ManualClock inner_;
};

// A back end with an identity only: it has no installation, no models, and fails every run.
class FakeProvider final : public AiProvider {
  public:
    explicit FakeProvider(AiProviderId id) : id_(id) {}
    AiProviderId id() const override { return id_; }
    bool capability_flag() const override { return false; }
    bool sees_images() const override { return false; }
    std::vector<ai::AiInstallation> find_installation() const override { return {}; }
    Result<ai::CliAccountStatus, AiError> account_status(std::stop_token) const override {
        return unexpected(failure());
    }
    Result<std::vector<ai::ModelEntry>, AiError> list_models(std::stop_token) const override {
        return unexpected(failure());
    }
    std::vector<std::string> efforts(const std::optional<std::string>&) const override {
        return {};
    }
    Result<ai::AiAnswer, AiError> run(const ai::AiRequest&, std::stop_token) const override {
        return unexpected(failure());
    }

  private:
    AiError failure() const {
        return AiError{"fake provider", false, AiErrorKind::provider_error, id_};
    }
    AiProviderId id_;
};

// A signed-in back end without models or efforts, for tests that say only how it answers.
class AnsweringProvider : public AiProvider {
  public:
    explicit AnsweringProvider(AiProviderId id = AiProviderId::codex) : id_(id) {}
    AiProviderId id() const override { return id_; }
    bool capability_flag() const override { return false; }
    bool sees_images() const override { return false; }
    std::vector<ai::AiInstallation> find_installation() const override { return {}; }
    Result<ai::CliAccountStatus, AiError> account_status(std::stop_token) const override {
        return ai::CliAccountStatus{true, false, std::nullopt};
    }
    Result<std::vector<ai::ModelEntry>, AiError> list_models(std::stop_token) const override {
        return std::vector<ai::ModelEntry>{};
    }
    std::vector<std::string> efforts(const std::optional<std::string>&) const override {
        return {};
    }

  private:
    AiProviderId id_;
};

// Gives its answers in order (the last one again when they run out) and keeps every request.
class ScriptedAnswers final : public AnsweringProvider {
  public:
    Result<ai::AiAnswer, AiError> run(const ai::AiRequest& request, std::stop_token) const override {
        if (while_asked) while_asked();
        std::lock_guard lock(mutex_);
        requests.push_back(request);
        ai::AiAnswer answer;
        answer.text = answers.at(std::min(requests.size() - 1, answers.size() - 1)).dump();
        return answer;
    }

    mutable std::mutex mutex_;
    mutable std::vector<ai::AiRequest> requests;
    std::vector<nlohmann::json> answers;
    std::function<void()> while_asked;  // what happens elsewhere while the AI works
};

// The AI layer as the tests need it. Reset times are written into error details as
// "resets_at <unix seconds>".
class FakeAiProviders final : public AiProviderServices {
  public:
    ApiResult<std::shared_ptr<AiProvider>> make_provider(const AiProviderSetup& setup) override {
        const AiProviderId id = setup.id;
        std::lock_guard lock(mutex_);
        made.emplace_back(id, setup.api_key);
        if (auto it = failures.find(id); it != failures.end()) return unexpected(it->second);
        AiProviderId reported = id;
        if (auto it = reported_as.find(id); it != reported_as.end()) reported = it->second;
        return std::shared_ptr<AiProvider>(std::make_shared<FakeProvider>(reported));
    }
    std::string ai_error_message(const AiError& error) const override {
        const std::string name(provider_display_name(error.provider));
        if (error.kind == AiErrorKind::out_of_usage) {
            return name + " has reached its usage or rate limit for now.";
        }
        return name + " reported an error.";
    }
    std::optional<UtcTime> parse_limit_reset(std::string_view detail, UtcTime) const override {
        long long seconds = 0;
        if (std::sscanf(std::string(detail).c_str(), "resets_at %lld", &seconds) != 1) {
            return std::nullopt;
        }
        return UtcTime{std::chrono::seconds(seconds)};
    }
    std::string redact(std::string_view text, std::size_t) const override {
        return "redacted(" + std::string(text) + ")";
    }

    std::mutex mutex_;
    std::vector<std::pair<AiProviderId, std::optional<std::string>>> made;
    std::map<AiProviderId, ApiError> failures;
    std::map<AiProviderId, AiProviderId> reported_as;
};

struct EngineParts {
    std::shared_ptr<Clock> clock;
    double pause_scale = 1.0;
    std::int32_t utc_offset = 0;
    std::shared_ptr<AiProviderServices> ai;
    std::shared_ptr<AiProvider> preset;
    std::shared_ptr<KeychainBackend> keychain;
};

inline std::shared_ptr<Engine> make_engine(storage::DbHandle db, EngineParts parts) {
    EngineConfig config;
    config.db = std::move(db);
    config.clock_override = parts.clock ? parts.clock : std::make_shared<ManualClock>();
    config.throttle_pause_scale = parts.pause_scale;
    config.utc_offset_override = parts.utc_offset;
    config.pump_interval = std::chrono::hours(1);
    config.ai_providers = std::move(parts.ai);
    config.preset_ai_provider = std::move(parts.preset);
    config.secrets = std::make_shared<KeychainSecretStore>(
        parts.keychain ? parts.keychain : std::make_shared<MemoryKeychain>());
    auto engine = new_engine(std::move(config));
    EXPECT_TRUE(engine.has_value()) << (engine ? "" : engine.error().message);
    return engine ? *engine : nullptr;
}

// Queues a check of a new project and marks it running, as a claim would.
inline std::int64_t start_running_job(Engine& engine, std::string_view app_id = "1") {
    auto id =
        with_db(engine, [&](storage::Connection& conn) -> storage::StorageResult<std::int64_t> {
            auto project = storage::new_project_row(Store::apple, storage::ProjectKind::mine,
                                                    "App " + std::string(app_id), "us");
            project.store_app_id = std::string(app_id);
            const auto p = VQ_TRY(storage::insert_project(conn, project, engine.clock().now()));
            storage::NewJob job{"check", p.id, true, 0, R"({"task":"check"})", 1};
            const auto row = VQ_TRY(storage::insert_job(conn, job, engine.clock().now()));
            VQ_TRY(storage::start_job(conn, row.id, engine.clock().now()));
            return row.id;
        });
    EXPECT_TRUE(id.has_value()) << (id ? "" : id.error().message);
    return id ? *id : 0;
}

inline JobRow read_job_row(Engine& engine, std::int64_t id) {
    auto row =
        with_db(engine, [&](storage::Connection& conn) { return storage::read_job(conn, id); });
    EXPECT_TRUE(row.has_value());
    return row ? *row : JobRow{};
}

// Every job view sent for `id` so far.
inline std::vector<Job> job_events(EventReceiver& rx, std::int64_t id) {
    std::vector<Job> out;
    for (auto got = rx.try_recv(); !got.empty(); got = rx.try_recv()) {
        if (const auto* e = got.event()) {
            if (const auto* job = std::get_if<Job>(e); job && job->id == id) out.push_back(*job);
        }
    }
    return out;
}

}  // namespace vorlaquin::engine::testing
