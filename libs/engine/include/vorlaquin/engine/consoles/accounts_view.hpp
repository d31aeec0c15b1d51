// The console accounts view: every connected developer-console account of both stores with its
// health (the last test's outcome), the number of projects linked to it and, for a Google Play
// account, the package names saved with its key. Shown by the settings screen and to agents.
//
// Nothing is cached: each call lists the accounts and projects under one hold of the database lock,
// then reads each Play account's secret with the lock released. Synchronous; callers run it on the
// blocking pool.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::engine {

class Engine;

struct ConsoleAccount {
    std::string id;  // decimal
    Store store = Store::apple;
    std::string label;
    std::uint32_t app_count = 0;         // linked projects, saturating
    std::string status;                  // "ok", "error" or "untested"
    std::optional<std::string> message;  // "error": the stored text without its "error: " prefixes
    std::vector<std::string> packages;   // a readable Play secret's package names
    friend bool operator==(const ConsoleAccount&, const ConsoleAccount&) = default;
};

// The stored status as the view shows it: absent is "untested", exactly "ok" is "ok", any other
// text "error" with every leading "error: " removed as its message.
std::pair<std::string, std::optional<std::string>> account_state(
    const std::optional<std::string>& stored);

// One entry per account, ascending id. A Play secret that does not read leaves that entry's
// packages empty (logged at info level as "Play account unreadable"); a database failure fails the
// view.
ApiResult<std::vector<ConsoleAccount>> console_accounts_view(Engine& engine);

// [{"id","store","label","appCount","status","message","packages"}, ...], members in that order.
nlohmann::ordered_json console_accounts_json(const std::vector<ConsoleAccount>& accounts);

}  // namespace vorlaquin::engine
