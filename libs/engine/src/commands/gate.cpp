#include "vorlaquin/engine/commands/gate.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "vorlaquin/base/file_io.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/settings.hpp"

namespace vorlaquin::engine {

namespace {

namespace fs = std::filesystem;

// ---- the refusal table

constexpr std::string_view kPayPerUseSwitch = "switches AI to pay-per-use API billing";
constexpr std::string_view kPayPerUseModel =
    "changes the model or effort of pay-per-use API billing";
constexpr std::string_view kResumeOnPayPerUse = "switches a paused job to pay-per-use API billing";
constexpr std::string_view kHostSettings =
    "changes the AI binary path, how updates install or what the AI call log keeps";
constexpr std::string_view kPinsExecutable = "pins an executable to run";
constexpr std::string_view kBilledTest = "sends a billed request with the stored API key";

// Settings keys an agent may never change, whatever their values.
constexpr std::string_view kAppOnlySettings[] = {"aiBinaryPath", "updateChannel", "autoUpdate",
                                                 "aiLogFullText"};
// Settings keys that change how the chosen provider runs.
constexpr std::string_view kModelSettings[] = {"aiModel", "aiEffort"};

struct AlwaysAppOnly {
    ActionKind kind;
    std::string_view reason;
};
constexpr AlwaysAppOnly kAlwaysAppOnly[] = {
    {ActionKind::ai_key_set, "changes a stored API key"},
    {ActionKind::ai_key_clear, "changes a stored API key"},
    {ActionKind::ai_calls_clear, "deletes the AI call log"},
    {ActionKind::alert_channels_save, "changes where alerts are delivered"},
    {ActionKind::reviews_reply, "posts a public reply on the store"},
    {ActionKind::reviews_reply_delete, "deletes a public reply on the store"},
    {ActionKind::reviews_settings, "changes the link AI reply drafts may include"},
    {ActionKind::mcp_install, "changes AI client configuration files"},
    {ActionKind::mcp_uninstall, "changes AI client configuration files"},
    {ActionKind::mcp_http_set, "changes how agents can reach this app over the network"},
    {ActionKind::mcp_http_rotate, "changes how agents can reach this app over the network"},
    {ActionKind::updates_install, "installs software and restarts the app"},
    {ActionKind::feedback_send, "sends data to Vorlaquin support"},
};

ApiError not_approved(std::string message) {
    return api_error(kNotApprovedCode, message);
}

std::string refusal_message(std::string_view wire_name, std::string_view reason) {
    std::string message(wire_name);
    message += " is only available in the Vorlaquin app, not to AI agents (";
    message += reason;
    message += "). Ask the user to do it in the app.";
    return message;
}

// The last member of an object named `key`: a parsed document keeps the value given last.
const wire::Value* last_member(const wire::Value& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const wire::Value* found = nullptr;
    for (const auto& member : object.members()) {
        if (member.key == key) found = &member.value;
    }
    return found;
}

bool holds_any_key(const wire::Value& object, std::span<const std::string_view> keys) {
    return std::any_of(keys.begin(), keys.end(),
                       [&](std::string_view key) { return last_member(object, key) != nullptr; });
}

bool names_pay_per_use(const std::optional<AiProviderId>& provider) {
    return provider && is_pay_per_use(*provider);
}

bool patch_names_pay_per_use(const wire::Value& patch) {
    const auto provider = patch_ai_provider(patch);
    const auto* named = std::get_if<AiProviderId>(&provider);
    return named != nullptr && is_pay_per_use(*named);
}

std::optional<std::string_view> settings_patch_reason(const wire::Value& patch) {
    if (holds_any_key(patch, kAppOnlySettings)) return kHostSettings;
    if (patch_names_pay_per_use(patch)) return kPayPerUseSwitch;
    return std::nullopt;
}

// ---- files named by agents

constexpr std::string_view kAllowedFolders[] = {"Downloads", "Desktop", "Documents"};
constexpr std::string_view kOutsideFoldersMessage =
    "for safety, agents can only use files in your Downloads / Desktop / Documents folders; move "
    "the file there (or import it from the app)";

ApiError path_not_allowed(std::string message) {
    return api_error(kPathNotAllowedCode, message);
}

ApiError cannot_access(std::string_view path, int error) {
    std::string message = "cannot access ";
    message += path;
    message += ": ";
    message += std::generic_category().message(error);
    return path_not_allowed(std::move(message));
}

// Compared component by component: "Downloads" does not hold "DownloadsOld/x.csv".
bool lies_inside(const fs::path& file, const fs::path& folder) {
    auto [folder_end, file_end] =
        std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    return folder_end == folder.end() && file_end != file.end();
}

bool lies_inside_any(const fs::path& file, const std::vector<fs::path>& folders) {
    return std::any_of(folders.begin(), folders.end(),
                       [&](const fs::path& folder) { return lies_inside(file, folder); });
}

// The text after the last dot of the name, ASCII lower-cased; none for a name without a dot or
// whose only dot leads it.
std::string extension_of(const fs::path& file) {
    const std::string name = file.filename().string();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    return ascii_lower(std::string_view(name).substr(dot + 1));
}

std::string extensions_message(std::span<const std::string_view> extensions) {
    std::string message = "only .";
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        if (i > 0) message += ", .";
        message += extensions[i];
    }
    message += " files can be used";
    return message;
}

ApiError too_large(std::string_view path, std::uint64_t size, std::uint64_t max) {
    std::string message(path);
    message +=
        " is too large (" + std::to_string(size) + " bytes, max " + std::to_string(max) + ")";
    return api_error_invalid_input(std::move(message));
}

// Where an open descriptor really is, from the kernel's own record of it.
Result<fs::path, int> descriptor_path(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::array<char, PATH_MAX + 1> buffer{};
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size() - 1);
    if (length < 0) return unexpected(errno);
    return fs::path(std::string(buffer.data(), static_cast<std::size_t>(length)));
}

// Reads at most `limit` bytes; more than that means the file grew past it after the check.
}  // namespace

// ---- the gate

std::optional<std::string_view> app_only_reason(const Action& action) {
    for (const auto& row : kAlwaysAppOnly) {
        if (row.kind == action.kind()) return row.reason;
    }
    if (const auto* resume = std::get_if<JobResume>(&action.value)) {
        if (names_pay_per_use(resume->provider)) return kResumeOnPayPerUse;
    } else if (const auto* save = std::get_if<SettingsSave>(&action.value)) {
        return settings_patch_reason(save->settings);
    } else if (const auto* select = std::get_if<AiSelect>(&action.value)) {
        if (select->path) return kPinsExecutable;
        if (is_pay_per_use(select->provider)) return kPayPerUseSwitch;
    } else if (const auto* test = std::get_if<AiTest>(&action.value)) {
        if (is_pay_per_use(test->provider)) return kBilledTest;
    }
    return std::nullopt;
}

PatchProvider patch_ai_provider(const wire::Value& patch) {
    const wire::Value* value = last_member(patch, "aiProvider");
    if (value == nullptr) return NoPatchProvider{};
    auto provider = wire::decode<AiProviderId>(*value);
    if (!provider) return UnreadablePatchProvider{};
    return *provider;
}

ApiResult<std::optional<AiProviderId>> saved_ai_provider(Engine& engine) {
    return VQ_TRY(load_settings(engine)).ai_provider;
}

ApiStatus agent_gate(Engine& engine, const Action& action, CommandOrigin origin) {
    if (origin == CommandOrigin::app) return {};
    if (auto reason = app_only_reason(action)) {
        return unexpected(not_approved(refusal_message(action_wire_name(action), *reason)));
    }
    // The model or effort applies to the provider the patch names, else to the saved one.
    const auto* save = std::get_if<SettingsSave>(&action.value);
    if (save == nullptr || !holds_any_key(save->settings, kModelSettings)) return {};
    const PatchProvider named = patch_ai_provider(save->settings);
    std::optional<AiProviderId> provider;
    if (const auto* given = std::get_if<AiProviderId>(&named)) {
        provider = *given;
    } else if (std::holds_alternative<NoPatchProvider>(named)) {
        provider = VQ_TRY(saved_ai_provider(engine));
    }
    if (names_pay_per_use(provider)) {
        return unexpected(not_approved(refusal_message(action_wire_name(action), kPayPerUseModel)));
    }
    return {};
}

// ---- the owner's confirmation

ApiStatus await_owner_confirmation(Engine& engine, const ConfirmRequest& request) {
    // Shared with the thread that waits on the host, which may outlive this call: a late answer
    // lands here and is dropped.
    struct Pending {
        std::mutex mutex;
        std::condition_variable answered;
        std::optional<bool> approved;
        bool shutting_down = false;
    };
    auto pending = std::make_shared<Pending>();
    std::thread([host = engine.host, request, pending] {
        bool approved = false;
        try {
            approved = host->confirm(request);
        } catch (...) {
            approved = false;  // a host that cannot ask has not been told yes
        }
        {
            std::lock_guard lock(pending->mutex);
            pending->approved = approved;
        }
        pending->answered.notify_all();
    }).detach();

    std::stop_callback on_shutdown(engine.shutdown_token(), [pending] {
        {
            std::lock_guard lock(pending->mutex);
            pending->shutting_down = true;
        }
        pending->answered.notify_all();
    });
    std::unique_lock lock(pending->mutex);
    pending->answered.wait_for(lock, engine.confirm_timeout,
                               [&] { return pending->approved || pending->shutting_down; });
    if (pending->approved) {
        if (*pending->approved) return {};
        return unexpected(not_approved(std::string(kOwnerDeclinedMessage)));
    }
    if (pending->shutting_down) return unexpected(cancelled_error());
    return unexpected(not_approved(std::string(kOwnerTimedOutMessage)));
}

// ---- the quoted approval

ApiStatus require_owner_approval(const std::optional<std::string>& approval,
                                 std::string_view change) {
    if (approval && char_count(trim_unicode(*approval)) >= 3) return {};
    std::string message(change);
    message += " needs the owner's approval (quote it in `approval`).";
    return unexpected(api_error_invalid_input(std::move(message)));
}

// ---- files named by agents

ApiResult<AgentFile> check_agent_file(const std::optional<std::string>& home, std::string_view path,
                                      const AgentFileRule& rule) {
    if (!home)
        return unexpected(path_not_allowed("file access is unavailable (home folder unknown)"));
    if (path.empty() || path.find('\0') != std::string_view::npos || path.front() != '/') {
        return unexpected(path_not_allowed("pass an absolute file path"));
    }
    const std::string text(path);
    auto canonical = real_path(text);
    if (!canonical) return unexpected(cannot_access(path, canonical.error()));

    std::vector<fs::path> folders;
    for (std::string_view name : kAllowedFolders) {
        if (auto folder = real_path(fs::path(*home) / name)) folders.push_back(*folder);
    }
    if (!lies_inside_any(*canonical, folders)) {
        return unexpected(path_not_allowed(std::string(kOutsideFoldersMessage)));
    }
    const std::string extension = extension_of(*canonical);
    if (std::find(rule.extensions.begin(), rule.extensions.end(), extension) ==
        rule.extensions.end()) {
        return unexpected(path_not_allowed(extensions_message(rule.extensions)));
    }

    // From here on everything is judged on one descriptor: a final link is refused outright, and
    // the kernel says where the opened file really lies.
    UniqueFd file(
        ::open(canonical->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) return unexpected(cannot_access(path, errno));
    auto opened = descriptor_path(file.get());
    if (!opened) return unexpected(cannot_access(path, opened.error()));
    if (!lies_inside_any(*opened, folders)) {
        return unexpected(path_not_allowed(std::string(kOutsideFoldersMessage)));
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return unexpected(cannot_access(path, errno));
    if (!S_ISREG(info.st_mode)) return unexpected(path_not_allowed(text + " is not a file"));
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > rule.max_bytes) return unexpected(too_large(path, size, rule.max_bytes));

    auto bytes = read_at_most(file.get(), rule.max_bytes);
    if (!bytes) return unexpected(cannot_access(path, bytes.error()));
    if (bytes->size() > rule.max_bytes) {
        // It grew after the size was taken; report what it holds now.
        const auto now = ::fstat(file.get(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size)
                                                         : bytes->size();
        return unexpected(
            too_large(path, std::max<std::uint64_t>(now, bytes->size()), rule.max_bytes));
    }
    return AgentFile{std::move(*opened), std::move(*bytes)};
}

}  // namespace vorlaquin::engine
