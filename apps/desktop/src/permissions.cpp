#include "permissions.hpp"

#include <algorithm>

#include "app_config.hpp"
#include "ui_commands.hpp"

namespace vorlaquin::desktop {

namespace {

std::string hyphenated(std::string_view command) {
    std::string out(command);
    std::replace(out.begin(), out.end(), '_', '-');
    return out;
}

// The shell's own permissions that the capability holds, with the operation each allows.
struct ShellPermission {
    std::string_view identifier;
    std::string_view command_key;
};
constexpr ShellPermission shell_permissions[] = {
    {"core:app:allow-name", shell_app_name},
    {"core:app:allow-version", shell_app_version},
    {"core:event:allow-listen", shell_event_listen},
    {"core:event:allow-unlisten", shell_event_unlisten},
};

}  // namespace

std::string allow_permission(std::string_view command) {
    return "allow-" + hyphenated(command);
}

std::string deny_permission(std::string_view command) {
    return "deny-" + hyphenated(command);
}

std::string acl_refusal(std::string_view command_key) {
    return "Command " + std::string(command_key) + " not allowed by ACL";
}

const PermissionTable& PermissionTable::app() {
    static const PermissionTable table = [] {
        PermissionTable t;
        for (const auto& spec : ui_command_specs()) {
            const std::string name(spec.name);
            t.permissions_.push_back({allow_permission(name), {name}, {}});
            t.permissions_.push_back({deny_permission(name), {}, {name}});
        }
        std::sort(
            t.permissions_.begin(), t.permissions_.end(),
            [](const Permission& a, const Permission& b) { return a.identifier < b.identifier; });
        for (const auto& p : t.permissions_) {
            if (!p.identifier.starts_with("allow-")) continue;
            t.capability_.push_back(p.identifier);
            for (const auto& command : p.allow) {
                t.grants_.push_back({command, {std::string(main_window_label)}, true});
            }
        }
        for (const auto& shell : shell_permissions) {
            t.capability_.emplace_back(shell.identifier);
            t.grants_.push_back(
                {std::string(shell.command_key), {std::string(main_window_label)}, true});
        }
        return t;
    }();
    return table;
}

bool PermissionTable::allows(std::string_view command_key, std::string_view window_label,
                             bool local) const {
    // No capability holds a denied entry, so only the grants decide.
    for (const auto& grant : grants_) {
        if (grant.command_key != command_key) continue;
        if (grant.local_only && !local) continue;
        for (const auto& pattern : grant.windows) {
            if (pattern == window_label) return true;
        }
    }
    return false;
}

}  // namespace vorlaquin::desktop
