// The UI command table: the 64 named commands through which the page reaches the program, the
// argument list of each (wire name, kind, presence), and the task that runs one call.
//
// `UiCommands::take` is the command handler of the window shell: it takes a call exactly when its
// name is one of the 64 (case-sensitive, no alias) and starts the call's task on the async runtime;
// it never waits and never answers itself. The task takes `AppState` (for the commands that use
// the engine), reads every argument with the reader of its kind (the first refusal ends the call),
// calls the body once and answers once: success with the result as JSON text, failure with the
// JSON object of the ApiError, or with a JSON string for the shell's own refusals (a raw payload
// for a JSON command, AppState not registered yet). A body that throws answers `internal`.
//
// Bodies are registered by name; a command without one answers `unsupported`
// "<command> is not available yet" once its arguments have been read, so the argument checks
// hold from the start and each body joins the table when its workflow lands.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "startup.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/runtime.hpp"
#include "window_shell.hpp"

namespace vorlaquin::desktop {

// ---- the table

enum class ArgKind : std::uint8_t {
    id,            // required_id_arg
    country,       // required_country_arg
    bounded_text,  // bounded_string_arg, `limit` characters
    text,          // required_string_arg
    data,          // size_limited_string_arg, `limit` bytes
    text_list,     // required_string_list_arg
    country_list,  // a text list whose items are each read as a country
    flag,          // required_bool_arg
    count,         // required_u32_arg
    store,         // required_store_arg
    typed,         // the JSON reader of the shared type `type_name`
};

struct ArgSpec {
    std::string_view name;
    ArgKind kind;
    bool optional = false;
    std::size_t limit = 0;
    std::string_view type_name = {};
    // An optional argument that may be left out but not sent as null (`scope` of
    // `localize_estimate`).
    bool null_refused = false;
};

struct UiCommandSpec {
    std::string_view name;
    std::span<const ArgSpec> args;
    bool takes_engine = true;
    bool window_only = false;
    bool raw = false;  // takes a raw body with request headers (screenshot_render_put)
};

// The 64 commands, in the table's order.
std::span<const UiCommandSpec> ui_command_specs();
const UiCommandSpec* find_ui_command(std::string_view name);

// ---- one call

struct RawPayload {
    std::string body;
    // Request headers, names in lower case.
    std::vector<std::pair<std::string, std::string>> headers;
};

// A failure value: the JSON object of an ApiError, or a JSON string of the shell's own.
struct UiAnswer {
    bool ok = false;
    std::string json;  // the result, or the failure value, as JSON text
};

struct UiCall {
    std::string name;
    // The argument object as JSON text (anything but an object counts as no arguments), or raw
    // bytes with headers.
    std::variant<std::string, RawPayload> payload;
    // Called exactly once, from any thread.
    std::function<void(UiAnswer)> respond;
};

// Answers a call once; copies share the one answer. Later answers are dropped.
class UiReply {
  public:
    explicit UiReply(std::function<void(UiAnswer)> respond);
    void ok(std::string result_json) const;
    void fail(engine::ApiError error) const;
    void fail_text(std::string text) const;  // a failure written as a JSON string
    bool answered() const;

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

struct UiBodyContext {
    std::string_view command;
    std::shared_ptr<AppState> state;  // null for the commands that take no engine
    engine::Runtime& runtime;
    WindowShell& shell;
};

// A body: receives the arguments read (an object holding the normalised values of the given
// arguments under their wire names; for a raw command, `projectId`, `fingerprint`, `locale`,
// `device`, `slot` and `data`) and answers through the reply, now or later, from any thread.
using UiBody =
    std::function<void(const UiBodyContext& context, const nlohmann::json& args, UiReply reply)>;

// The registered AppState, once the start-up step has made it.
class ManagedState {
  public:
    void manage(std::shared_ptr<AppState> state);
    std::shared_ptr<AppState> get() const;

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<AppState> state_;
};

class UiCommands {
  public:
    // The bodies built so far are registered; every other command answers "not available yet".
    UiCommands(engine::Runtime& runtime, WindowShell& shell, const ManagedState& state);

    // Replaces the body of `command` (one of the 64). Before the first call only.
    void set_body(std::string_view command, UiBody body);

    // The window shell's command handler: false when `call.name` is not one of the 64.
    bool take(UiCall call);

    struct Shared;

  private:
    // Queued tasks keep this alive, so the table may go before the runtime; the shell and the
    // managed state must outlive the runtime.
    std::shared_ptr<Shared> shared_;
};

// Texts of the shell's own failures.
std::string raw_payload_refusal(std::string_view command, std::string_view key);
std::string state_not_managed(std::string_view command);
std::string not_available_yet(std::string_view command);

// The limits of the raw render.
inline constexpr std::size_t render_max_bytes = 68157440;  // 65 MiB

}  // namespace vorlaquin::desktop
