// The main window's permissions: two per UI command, the 64 allows and four shell operations
// granted to the window "main" for local pages, no deny held, and everything else refused.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "permissions.hpp"
#include "ui_commands.hpp"

namespace vorlaquin::desktop {
namespace {

TEST(Permissions, EveryCommandHasItsAllowAndDenyAndOnlyAllowsAreHeld) {
    const auto& table = PermissionTable::app();
    std::set<std::string> ids;
    for (const auto& p : table.permissions()) ids.insert(p.identifier);
    EXPECT_EQ(table.permissions().size(), 128u);
    EXPECT_TRUE(
        std::is_sorted(table.permissions().begin(), table.permissions().end(),
                       [](const auto& a, const auto& b) { return a.identifier < b.identifier; }));
    for (const auto& spec : ui_command_specs()) {
        const std::string name(spec.name);
        EXPECT_TRUE(ids.contains(allow_permission(name))) << name;
        EXPECT_TRUE(ids.contains(deny_permission(name))) << name;
        EXPECT_TRUE(table.allows(name, "main", true)) << name;
    }
    EXPECT_EQ(allow_permission("get_board"), "allow-get-board");
    EXPECT_EQ(deny_permission("get_product_page_searches"), "deny-get-product-page-searches");
    for (const auto& held : table.capability()) {
        EXPECT_FALSE(held.starts_with("deny-")) << held;
    }
    EXPECT_EQ(table.grants().size(), 68u);
}

TEST(Permissions, RefusesOtherWindowsRemotePagesAndUngrantedOperations) {
    const auto& table = PermissionTable::app();
    EXPECT_TRUE(table.allows(shell_event_listen, "main", true));
    EXPECT_TRUE(table.allows(shell_app_version, "main", true));
    EXPECT_FALSE(table.allows("get_board", "settings", true));
    EXPECT_FALSE(table.allows("get_board", "main", false));
    for (const char* key : {"plugin:event|emit", "plugin:dialog|open", "plugin:opener|open_url",
                            "Get_Board", "get_board "}) {
        EXPECT_FALSE(table.allows(key, "main", true)) << key;
    }
    EXPECT_EQ(acl_refusal("Get_Board"), "Command Get_Board not allowed by ACL");
}

}  // namespace
}  // namespace vorlaquin::desktop
