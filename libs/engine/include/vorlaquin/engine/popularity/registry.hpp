// The popularity registry: the engine's one list of usable popularity sources, rebuilt from what is
// stored (the connected accounts with their keychain credentials, and the imported readings), the
// sources built from credentials, the disconnection of a source, and the import of a popularity
// file as the `imported` source.
//
// Database steps take the engine's connection lock one at a time; the secret store is asked
// outside it; the list is replaced under the engine's source-list lock in one assignment, so a
// reader copies either the old list or the new one. Log events carry the target
// `engine::workflows::popularity`. `load_popularity_providers` itself is declared in engine.hpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/popularity/source.hpp"

namespace vorlaquin::storage {
struct ProjectRow;
}

namespace vorlaquin::engine {

class Engine;
struct PopularityCredentials;
enum class PopularitySource : std::uint8_t;

// The source built from `credentials` put into `providers` (the other sources' entries in their
// order, then the new one); `imported` credentials give `providers` unchanged. Failures (nothing
// changes; the caller keeps its own list):
//   invalid_input "Apple Ads org id must be a number";
//   popularity_error with the client's display text for missing Apple Ads fields or a bad key;
//   popularity_error "not configured: Google Ads credentials missing: {names}";
//   invalid_input "invalid input: Google Ads customer id must be 10 digits (e.g. 123-456-7890)".
// Sends nothing and reads nothing.
ApiResult<popularity::PopularityProviders> add_popularity_source(
    Engine& engine, popularity::PopularityProviders providers,
    const PopularityCredentials& credentials);

// Removes the source's account row, its unreported phrases and fetch log (and, for `imported`,
// its readings) in one all-or-nothing step, then its keychain secret, then rebuilds the list. The
// readings of `apple_ads` and `google_ads_planner` stay. A source without an account still runs the
// deletes and the rebuild.
ApiStatus disconnect_popularity_source(Engine& engine, PopularitySource source);

// Imports a popularity file (CSV or TSV text) as readings of the `imported` source: records the
// import in `imports`, stores the parsed rows, rebuilds the sources so they are served at once,
// and with a project creates the project's keywords of its markets. Gives the number of rows
// stored. The store is the project's when a project is given; lines without a country take
// `country` (trimmed, lower-cased), else the project's main country, else "us".
// Failures: the project's storage error (no import row); invalid_input "import path must not be
// empty" (no import row); any failure after the import row exists marks it `failed` with the
// error's message and is returned.
ApiResult<std::size_t> import_popularity_file(Engine& engine, std::string_view file_name,
                                              std::string_view content, Store store,
                                              std::optional<std::int64_t> project_id,
                                              std::optional<std::string_view> country);

// An imported (country, phrase) pair, in the order of its source.
using ImportedPair = std::pair<std::string, std::string>;

// For each pair whose country is one of the project's markets, finds or creates the project's
// keyword labelled with the folded phrase and gives it a term in that country when it has none:
// one transaction, rolled back on the first failure. Logs "import created keywords" (target
// `engine::workflows::transfer`, fields `added` and `project`) and announces the project.
ApiStatus create_imported_keywords(Engine& engine, const storage::ProjectRow& project,
                                   const std::vector<ImportedPair>& pairs);

}  // namespace vorlaquin::engine
