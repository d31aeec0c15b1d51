// What the optimizer's AI runs share: the app context with the owner's directions for this
// listing, and the phrases the copy is written around.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/engine/projects/app_context.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class Engine;

// The project's app context; directions that are not blank follow its brief as
// "\n\nDirections for this listing: {directions}".
ApiResult<AppContext> load_listings_with_directions(Engine& engine,
                                                    const storage::ProjectRow& project,
                                                    const std::optional<std::string>& directions);

// The copy's target phrases, else the core phrases, else the first 8 measured phrases by rank
// (ranked phrases first, best rank first; the others keep their order).
std::vector<std::string> copy_target_phrases(const OptimizerDoc& doc);

}  // namespace vorlaquin::engine
