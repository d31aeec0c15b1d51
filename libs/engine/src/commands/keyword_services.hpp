// The small steps of the keyword commands around a keyword and its per-market phrases. The
// services they share with the jobs and workflows (the batch insert, the don't-target list, the
// queued localization) are public: vorlaquin/engine/projects/keywords.hpp.
//
// Each operation takes the engine's database lock for its own steps only; a transaction is opened
// and closed inside one hold. Failures are ApiErrors, storage errors mapped by
// `storage_error_to_api`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/projects/keywords.hpp"

namespace vorlaquin::engine {

class Engine;

// The project of a keyword; `not_found` "keyword {id} not found".
ApiResult<std::int64_t> keyword_project_id(Engine& engine, std::int64_t keyword_id);
ApiStatus set_keyword_english_only(Engine& engine, std::int64_t keyword_id, bool english_only);

// `conflict` "\"{label}\" is already tracked".
ApiError keyword_tracked_conflict(std::string_view label);

// Gives the project's keyword with this label its phrase in one market (the label itself, set by
// hand), then queues a rank check of that market and announces the project. Refused when the
// keyword is missing or already has a phrase there.
ApiStatus add_keyword_market_term(Engine& engine, std::int64_t project_id, std::string_view label,
                                  std::string_view market);

}  // namespace vorlaquin::engine
