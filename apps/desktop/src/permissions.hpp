// The command permission manifest of the main window: which calls the page may make. Every call
// from the page, a UI command or one of the shell's own operations, is checked here before anything
// runs.
//
// The application's own manifest holds, for each UI command C of the command table,
// "allow-<C with '-' for '_'>" (allowing C) and "deny-<...>" (denying C). The main window's one
// capability holds the 64 "allow-" permissions and four of the shell's own: reading the
// application's name and version, and starting and stopping to listen to one named event. Each of
// the 68 keys has one grant: window label "main", local origin only. No capability holds a "deny-"
// permission. Anything else is refused with "Command <name> not allowed by ACL".
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlaquin::desktop {

struct Permission {
    std::string identifier;
    std::vector<std::string> allow;
    std::vector<std::string> deny;
};

struct Grant {
    std::string command_key;
    std::vector<std::string> windows;  // label patterns
    bool local_only = true;
};

// The command keys of the shell's own operations that the page may call.
inline constexpr std::string_view shell_app_name = "plugin:app|name";
inline constexpr std::string_view shell_app_version = "plugin:app|version";
inline constexpr std::string_view shell_event_listen = "plugin:event|listen";
inline constexpr std::string_view shell_event_unlisten = "plugin:event|unlisten";

class PermissionTable {
  public:
    // Built from the command table.
    static const PermissionTable& app();

    // The application manifest's permissions, sorted by identifier.
    std::span<const Permission> permissions() const { return permissions_; }
    // The main window's capability: the identifiers it holds, then the resolved grants.
    std::span<const std::string> capability() const { return capability_; }
    std::span<const Grant> grants() const { return grants_; }

    // Accepts a call of `command_key` from the window `window_label` whose page is `local` (served
    // from the embedded assets).
    bool allows(std::string_view command_key, std::string_view window_label, bool local) const;

  private:
    std::vector<Permission> permissions_;
    std::vector<std::string> capability_;
    std::vector<Grant> grants_;
};

// "allow-get-board" for `get_board`.
std::string allow_permission(std::string_view command);
std::string deny_permission(std::string_view command);

// "Command <name> not allowed by ACL".
std::string acl_refusal(std::string_view command_key);

}  // namespace vorlaquin::desktop
