// The workflows of other subsystems that the console connections run: the project console sync,
// the store analytics sync and the popularity registry. Each call goes through the engine's
// `ConnectionWorkflows` hook of the same name; while the subsystem that builds it has not
// installed it, the call answers `unsupported` "<name> is not available yet".
//
// When a subsystem lands it defines the function of that name itself and drops the hook. The
// popularity registry has landed: its two calls here run the registry's own operations
// (popularity/registry.hpp) unless the hook replaces them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/popularity/source.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class Engine;
struct PopularityCredentials;
enum class PopularitySource : std::uint8_t;

// `unsupported` "{name} is not available yet".
ApiError workflow_not_available(std::string_view name);

ApiStatus sync_project_console(Engine& engine, const storage::ProjectRow& project);
ApiResult<std::int64_t> sync_store_analytics(Engine& engine, std::string_view project_id);
ApiResult<popularity::PopularityProviders> build_popularity_provider(
    Engine& engine, const PopularityCredentials& credentials);
ApiStatus fetch_project_popularity(Engine& engine, std::string_view file_name,
                                   std::string_view content, Store store,
                                   std::optional<std::int64_t> project_id,
                                   std::optional<std::string_view> country);

}  // namespace vorlaquin::engine
