#include "event_forwarding.hpp"

#include "vorlaquin/base/log.hpp"

namespace vorlaquin::desktop {

namespace {

constexpr std::string_view events_target = "vorlaquin_desktop_lib::events";

constexpr std::string_view event_names[] = {
    "state://changed", "jobs://progress",      "updates://changed",
    "alerts://rank",   "screenshots://render",
};

}  // namespace

std::string_view engine_event_name(EngineEventKind kind) {
    return event_names[static_cast<std::size_t>(kind)];
}

void emit_engine_event(WindowShell& shell, const ForwardedEvent& event) {
    const auto name = engine_event_name(event.kind);
    if (auto emitted = shell.emit_to_all(name, event.payload_json); !emitted) {
        log_event(LogLevel::warn, events_target, "cannot emit event",
                  {{"channel", std::string(name)}, {"error", emitted.error()}});
    }
}

void forward_engine_events(WindowShell& shell, EngineEventReceiver& receiver) {
    while (true) {
        auto receipt = receiver.receive();
        if (auto* event = std::get_if<ForwardedEvent>(&receipt)) {
            emit_engine_event(shell, *event);
        } else if (auto* lagged = std::get_if<EventsLagged>(&receipt)) {
            log_event(LogLevel::warn, events_target, "event forwarder lagged",
                      {{"n", std::to_string(lagged->lost)}});
            emit_engine_event(shell, {EngineEventKind::state_changed, R"({"projectIds":null})"});
        } else {
            return;
        }
    }
}

}  // namespace vorlaquin::desktop
