// Shared pieces of the command tests: a host whose answers the test controls, an engine built with
// it, and a look at the events a command left behind.
#pragma once

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/commands/handler.hpp"
#include "vorlaquin/engine/events.hpp"
#include "vorlaquin/engine/host.hpp"

namespace vorlaquin::engine::testing {

// Answers confirmations with `approve`, or, when `hold` is set, only once the test releases it.
class FakeHost final : public HostServices {
  public:
    UpdateStatus current_update_status() override { return status; }
    ApiResult<UpdateStatus> check_updates() override {
        ++checks;
        if (check_error) return unexpected(*check_error);
        return status;
    }
    ApiStatus install_update() override {
        ++installs;
        return {};
    }
    ApiStatus send_feedback(FeedbackReport) override { return {}; }
    void notify(const std::string&, const std::string&) override {}
    bool confirm(const ConfirmRequest& request) override {
        ++confirmations;
        last_summary = request.summary;
        if (hold) return held.get();
        return approve;
    }
    // Gives the held answer; later calls change nothing.
    void answer(bool yes) {
        if (!answered.exchange(true)) release.set_value(yes);
    }

    UpdateStatus status{.state = UpdateState::available, .current = "1.0.0", .latest = "1.1.0"};
    std::optional<ApiError> check_error;
    bool approve = false;
    bool hold = false;
    std::promise<bool> release;
    std::shared_future<bool> held = release.get_future().share();
    std::atomic<bool> answered{false};
    std::atomic<int> checks{0};
    std::atomic<int> installs{0};
    std::atomic<int> confirmations{0};
    std::string last_summary;
};

class CommandFixture : public EngineFixture {
  protected:
    void configure(EngineConfig& config) override {
        config.host = host_;
        config.confirm_timeout = confirm_timeout_;
    }
    void TearDown() override {
        // A held confirmation is answered so that its waiting thread ends.
        host_->answer(false);
    }

    // Everything sent since `rx` subscribed.
    static std::vector<EngineEvent> drain(EventReceiver& rx) {
        std::vector<EngineEvent> events;
        while (true) {
            auto got = rx.try_recv();
            if (const auto* event = got.event()) {
                events.push_back(*event);
            } else if (!got.lagged()) {
                return events;
            }
        }
    }
    static std::vector<StateChanged> state_changes(const std::vector<EngineEvent>& events) {
        std::vector<StateChanged> changes;
        for (const auto& event : events) {
            if (const auto* change = std::get_if<StateChanged>(&event)) changes.push_back(*change);
        }
        return changes;
    }

    std::shared_ptr<FakeHost> host_ = std::make_shared<FakeHost>();
    std::chrono::milliseconds confirm_timeout_{std::chrono::seconds(300)};
};

}  // namespace vorlaquin::engine::testing
