// After a final review: the reviewed locales' drafts are localized again from the reviewed main
// listing without AI (fast localization), and the review's applied keyword-field changes follow
// the new keyword fields. One transaction; the project is announced after the commit.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::engine {

class Engine;

// `required` holds the phrases each locale must keep covered, keyed by the lower-cased locale.
ApiStatus relocalize_after_review(Engine& engine, std::int64_t project_id, Store store,
                                  const std::vector<std::string>& locales,
                                  const std::map<std::string, std::vector<std::string>>& required);

}  // namespace vorlaquin::engine
