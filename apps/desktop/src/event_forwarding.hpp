// Relays engine events to the web interface: one task takes each event off the engine's broadcast
// channel and emits it to every open page under the fixed name of its kind, one at a time and in
// send order. A receiver that fell behind and lost events gets one "state://changed" with
// `projectIds` null, so that the page refreshes everything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "window_shell.hpp"

namespace vorlaquin::desktop {

enum class EngineEventKind { state_changed, job, update_status, rank_alert, screenshots_render };

// "state://changed", "jobs://progress", "updates://changed", "alerts://rank",
// "screenshots://render".
std::string_view engine_event_name(EngineEventKind kind);

// One engine event as the forwarder sees it: its kind and its JSON payload text.
struct ForwardedEvent {
    EngineEventKind kind;
    std::string payload_json;
};

// The receiver fell behind by `lost` events.
struct EventsLagged {
    std::uint64_t lost = 0;
};
// Every sender is gone.
struct EventsClosed {};

using EventReceipt = std::variant<ForwardedEvent, EventsLagged, EventsClosed>;

// One receiver of the engine's event channel.
class EngineEventReceiver {
  public:
    virtual ~EngineEventReceiver() = default;
    // Waits for the next item.
    virtual EventReceipt receive() = 0;
};

// Emits one event; a failure is the warning "cannot emit event" and the event is dropped.
void emit_engine_event(WindowShell& shell, const ForwardedEvent& event);

// The task body: runs until the channel closes.
void forward_engine_events(WindowShell& shell, EngineEventReceiver& receiver);

}  // namespace vorlaquin::desktop
