// The apps of the connected developer-console accounts of one store, offered to be tracked as
// projects. App Store Connect keys list their apps; a Google Play account's apps are the package
// names saved with its key merged with the ones discovery finds (newly found names are saved with
// the key). Each app is one `ConsoleApp`; an app the owner already tracks is marked.
//
// Apart from saving newly discovered package names, nothing is written. Everything runs in
// sequence on the calling thread (accounts, apps, icon look-ups); the database lock is held only
// for the project read and inside the account operations. Blocking; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/storage/console_accounts.hpp"

namespace vorlaquin::engine {

class Engine;

struct ConsoleApp {
    std::string account_id;  // decimal
    Store store = Store::apple;
    std::string id;         // App Store Connect app id, or the trimmed package name
    std::string name;
    std::string bundle_id;  // Play: the package name
    std::optional<std::string> icon_url;
    bool released = true;
    bool tracked = false;
    friend bool operator==(const ConsoleApp&, const ConsoleApp&) = default;
};

struct ConsoleApps {
    std::vector<ConsoleApp> apps;
    // "{package}: {message}" for each Play app that could not be read.
    std::vector<std::string> warnings;
};

// Every account of the store in id order; an app shown by two accounts is kept once, with the
// first account. Released apps get their public icon ("us"). Any account's failure fails the
// whole call.
ApiResult<ConsoleApps> collect_console_apps(Engine& engine, Store store);

// [{"accountId","store","id","name","bundleId","iconUrl","released","tracked"}, ...] in order.
nlohmann::ordered_json console_apps_json(const std::vector<ConsoleApp>& apps);

// The package names of a Play account to read: its saved names as stored when discovery is
// unavailable; otherwise the saved names then the newly discovered valid ones (trimmed, without
// repeats), the new ones first saved with the account's key.
ApiResult<std::vector<std::string>> discover_play_packages(
    Engine& engine, const storage::ConsoleAccountRow& account);

// The discovered names (trimmed, blanks and repeats dropped) that are not saved yet (saved names
// compared as stored).
std::vector<std::string> new_play_packages(const std::vector<std::string>& saved,
                                           const std::vector<std::string>& discovered);

}  // namespace vorlaquin::engine
