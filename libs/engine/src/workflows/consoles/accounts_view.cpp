#include "vorlaquin/engine/consoles/accounts_view.hpp"

#include <limits>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/consoles/credentials.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/storage/console_accounts.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

namespace {

using storage::Connection;

struct AccountsAndProjects {
    std::vector<storage::ConsoleAccountRow> accounts;
    std::vector<storage::ProjectRow> projects;
};

std::uint32_t linked_projects(const std::vector<storage::ProjectRow>& projects,
                              std::int64_t account_id) {
    std::uint64_t count = 0;
    for (const auto& project : projects) {
        if (project.console_account_id == account_id) ++count;
    }
    constexpr std::uint64_t max = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(count < max ? count : max);
}

}  // namespace

std::pair<std::string, std::optional<std::string>> account_state(
    const std::optional<std::string>& stored) {
    if (!stored) return {"untested", std::nullopt};
    if (*stored == "ok") return {"ok", std::nullopt};
    std::string_view message = *stored;
    constexpr std::string_view prefix = "error: ";
    while (message.starts_with(prefix)) message.remove_prefix(prefix.size());
    return {"error", std::string(message)};
}

ApiResult<std::vector<ConsoleAccount>> console_accounts_view(Engine& engine) {
    const auto rows =
        VQ_TRY(with_db(engine, [](Connection& conn) -> storage::StorageResult<AccountsAndProjects> {
            auto accounts = VQ_TRY(storage::list_console_account_rows(conn, std::nullopt));
            auto projects = VQ_TRY(storage::list_projects(conn));
            return AccountsAndProjects{std::move(accounts), std::move(projects)};
        }));
    std::vector<ConsoleAccount> view;
    view.reserve(rows.accounts.size());
    for (const auto& row : rows.accounts) {
        auto [status, message] = account_state(row.status);
        ConsoleAccount entry{std::to_string(row.id),
                             row.store,
                             row.label,
                             linked_projects(rows.projects, row.id),
                             std::move(status),
                             std::move(message),
                             {}};
        if (row.store == Store::google) {
            if (auto secret = read_google_secret(*engine.secrets, row.keychain_ref)) {
                entry.packages = std::move(secret->package_names);
            } else {
                log_event(LogLevel::info, "engine::workflows::console", "Play account unreadable",
                          {{"error", secret.error().message}, {"account", entry.id}});
            }
        }
        view.push_back(std::move(entry));
    }
    return view;
}

nlohmann::ordered_json console_accounts_json(const std::vector<ConsoleAccount>& accounts) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& account : accounts) {
        nlohmann::ordered_json entry;
        entry["id"] = account.id;
        entry["store"] = std::string(store_wire_name(account.store));
        entry["label"] = account.label;
        entry["appCount"] = account.app_count;
        entry["status"] = account.status;
        entry["message"] = account.message ? nlohmann::ordered_json(*account.message) : nullptr;
        entry["packages"] = account.packages;
        out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace vorlaquin::engine
