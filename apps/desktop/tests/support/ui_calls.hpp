// Calling UI commands in tests: a runtime, a managed AppState without an engine and bodies that
// echo the arguments they were given, so a test sees exactly what the readers passed on.
#pragma once

#include <future>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fake_shell.hpp"
#include "ui_commands.hpp"

namespace vorlaquin::desktop::testing {

// Answers the call with its arguments.
inline void echo_body(const UiBodyContext&, const nlohmann::json& args, UiReply reply) {
    reply.ok(args.dump());
}

class UiCallFixture : public ::testing::Test {
  protected:
    UiCallFixture() { managed.manage(std::make_shared<AppState>(std::make_shared<Backend>())); }

    // Calls `name`; taken = false when the table does not hold it.
    UiAnswer call(const std::string& name, std::variant<std::string, RawPayload> payload,
                  bool* taken = nullptr) {
        auto answered = std::make_shared<std::promise<UiAnswer>>();
        auto got = answered->get_future();
        UiCall c{name, std::move(payload), [answered](UiAnswer a) { answered->set_value(a); }};
        const bool took = commands.take(std::move(c));
        if (taken != nullptr) *taken = took;
        if (!took) return {};
        EXPECT_EQ(got.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        return got.get();
    }
    UiAnswer call_json(const std::string& name, const nlohmann::json& args) {
        return call(name, args.dump());
    }

    // The failure's message, for an ApiError answer.
    static std::string message_of(const UiAnswer& a) {
        auto j = nlohmann::json::parse(a.json);
        return j.is_object() ? j.value("message", "") : "";
    }

    FakeShell shell;
    ManagedState managed;
    engine::Runtime runtime{2};
    UiCommands commands{runtime, shell, managed};
};

}  // namespace vorlaquin::desktop::testing
