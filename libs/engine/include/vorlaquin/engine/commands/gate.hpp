// The agent gate and the owner's approval.
//
// AI agents drive the app with the same commands as the window, but some commands belong to the
// owner alone, and live changes an agent asks for go out only after the owner said yes in the app:
//   - `agent_gate` refuses app-only commands from agents (`not_approved`, with a sentence that
//     names the command and why); commands from the app pass untouched;
//   - `await_owner_confirmation` asks the owner through the host and waits a bounded time;
//   - `require_owner_approval` checks the quoted approval that publishing prices and product pages
//     needs from every origin; the quoted text is a statement in the command, never the owner's
//     consent: an agent's live change still waits for `await_owner_confirmation`;
//   - `check_agent_file` lets an agent hand the app only files from the owner's Downloads, Desktop
//     and Documents folders, and reads the file from the very descriptor it checked.
//
// Errors carry only a code and a message. The gate logs nothing. All functions are synchronous;
// `agent_gate` takes the database lock once for a settings read, `await_owner_confirmation` blocks
// its caller (run it on the blocking pool) and holds no lock while it waits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "vorlaquin/engine/commands/handler.hpp"
#include "vorlaquin/engine/host.hpp"
#include "vorlaquin/engine/wire/action.hpp"

namespace vorlaquin::engine {

inline constexpr std::string_view kNotApprovedCode = "not_approved";
inline constexpr std::string_view kPathNotAllowedCode = "path_not_allowed";

// ---- the gate

// Passes every command from the app; refuses an agent's app-only command, and an agent's change of
// the model or effort of a pay-per-use provider. Reads the saved settings only for a
// `settings.save` that changes `aiModel` or `aiEffort` without naming `aiProvider`; a failed read
// is returned unchanged.
ApiStatus agent_gate(Engine& engine, const Action& action, CommandOrigin origin);

// The reason an agent may not send this command, judged on the command alone (everything but the
// model/effort rule, which needs the saved settings).
std::optional<std::string_view> app_only_reason(const Action& action);

// The `aiProvider` of a settings patch: absent (not an object, or no such key), present but not a
// provider (null, an unknown name ...), or the provider. A repeated key counts with its last value.
struct NoPatchProvider {
    friend bool operator==(NoPatchProvider, NoPatchProvider) = default;
};
struct UnreadablePatchProvider {
    friend bool operator==(UnreadablePatchProvider, UnreadablePatchProvider) = default;
};
using PatchProvider = std::variant<NoPatchProvider, UnreadablePatchProvider, AiProviderId>;
PatchProvider patch_ai_provider(const wire::Value& patch);

// The saved settings' `aiProvider`.
ApiResult<std::optional<AiProviderId>> saved_ai_provider(Engine& engine);

// ---- the owner's confirmation

inline constexpr std::string_view kOwnerDeclinedMessage =
    "the user did not approve this publish in the app";
inline constexpr std::string_view kOwnerTimedOutMessage =
    "publish confirmation timed out in the app; nothing was published";

// Shows the owner the request through the host and waits for the answer, at most the engine's
// `confirm_timeout` on the monotonic clock. Approved: success. Declined: `not_approved`
// kOwnerDeclinedMessage. No answer in time: `not_approved` kOwnerTimedOutMessage, and a later
// answer has no effect. The engine shutting down ends the wait with `cancelled`. Several
// confirmations may wait at once, each with its own dialog and timer.
ApiStatus await_owner_confirmation(Engine& engine, const ConfirmRequest& request);

// ---- the quoted approval

// The changes that need a quoted approval, as the refusal names them.
inline constexpr std::string_view kPublishingPricesChange = "Publishing prices";
inline constexpr std::string_view kUploadingProductPagesChange = "Uploading product pages";
inline constexpr std::string_view kDeletingProductPageChange =
    "Deleting a product page in App Store Connect";

// Passes when `approval`, trimmed of white space, holds at least 3 characters; otherwise
// `invalid_input` "{change} needs the owner's approval (quote it in `approval`).".
ApiStatus require_owner_approval(const std::optional<std::string>& approval,
                                 std::string_view change);

// ---- files named by agents

// What a caller accepts: extensions in lower case without the dot, and the largest size in bytes.
struct AgentFileRule {
    std::span<const std::string_view> extensions;
    std::uint64_t max_bytes = 0;
};
inline constexpr std::string_view kImportFileExtensions[] = {"csv", "tsv", "txt",
                                                             "p8",  "pem", "json"};
inline constexpr AgentFileRule kImportFileRule{kImportFileExtensions, 20'971'520};
inline constexpr std::string_view kScreenshotImageExtensions[] = {"png", "jpg", "jpeg"};
inline constexpr AgentFileRule kScreenshotImageRule{kScreenshotImageExtensions, 15'728'640};

// A file an agent may use: its canonical path and its bytes.
struct AgentFile {
    std::filesystem::path path;
    std::string bytes;
};

// Checks the path an agent gave (absolute, inside Downloads, Desktop or Documents of `home` after
// every link is resolved, an allowed extension, a regular file within the size) and reads it. The
// file is opened once, without following a final link, and its type, size and real location are
// taken from that descriptor before its bytes are read from it, so a file swapped for a link after
// the path was resolved cannot lead outside the folders. Errors are `path_not_allowed`, or
// `invalid_input` for a file that is too large; the path in messages is the agent's own text.
ApiResult<AgentFile> check_agent_file(const std::optional<std::string>& home, std::string_view path,
                                      const AgentFileRule& rule);

}  // namespace vorlaquin::engine
