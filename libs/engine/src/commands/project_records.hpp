// New projects and the project look-ups that the project and keyword commands share: market lists
// of a new project, the insert of a project with its markets, the main listing language, and adding
// a store app as a project (`add_project`). The look-ups of a project by id or by app are public:
// vorlaquin/engine/projects/project_services.hpp.
//
// Each operation takes the engine's database lock for its own steps only (a transaction is opened
// and closed inside one hold). Failures are ApiErrors; storage errors are mapped by
// `storage_error_to_api`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/projects/project_services.hpp"
#include "vorlaquin/engine/wire/project_commands.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

// The main country of a project whose link names no usable market, and of every app idea.
inline constexpr std::string_view kDefaultMainCountry = "us";

// The stored kind of a project whose app is the owner's own or a rival's.
storage::ProjectKind project_kind(AppKind kind);

// The code unchanged when the store's catalogue has it; else none.
std::optional<std::string> known_market_or_none(Store store,
                                                const std::optional<std::string>& country);

// Each code trimmed and ASCII lower-cased; a code the store does not have fails with
// "unknown Apple market \"{code}\"" / "unknown Google market \"{code}\"" (the code as sent);
// repeats dropped keeping the first.
ApiResult<std::vector<std::string>> normalize_market_codes(Store store,
                                                           const std::vector<std::string>& codes);

// `first`, then the given markets (normalized; none or an empty list: the store's default markets
// from the settings, as stored) without `first`, in order.
ApiResult<std::vector<std::string>> project_markets_or_default(
    Engine& engine, Store store, const std::optional<std::vector<std::string>>& given,
    std::string_view first);

// Inserts the project and its markets in one transaction; gives the stored row.
ApiResult<storage::ProjectRow> insert_project_with_markets(Engine& engine,
                                                           const storage::NewProject& project,
                                                           UtcTime now,
                                                           const std::vector<std::string>& markets);

// Writes the main listing language into the project's optimizer document, then announces the
// project.
ApiStatus seed_optimizer_main_locale(Engine& engine, std::int64_t project_id,
                                     std::string_view locale);

// `conflict` "{name} is already tracked".
ApiError already_tracked_error(const storage::ProjectRow& tracking);

// Starts tracking a store app: checks the main locale and the brief, reads the app reference,
// refuses an app already tracked, stores the project with its markets, seeds the main locale,
// queues its set-up and announces the change. Gives the new project's id.
ApiResult<std::int64_t> add_project(Engine& engine, const ProjectAdd& request);

}  // namespace vorlaquin::engine
