// The two readers of a project's stored listings that the AI tasks and several views share: the
// app context every AI system prompt carries (name, brief, store, don't-target phrases), and the
// stored listing in the language of the project's main market.
//
// Both only read; each database read takes the engine's database lock for that read alone, so the
// listings and the don't-target phrases are not one snapshot. Synchronous; safe from any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/ai/prompt_pack.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/rules/listing.hpp"
#include "vorlaquin/storage/listings.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class Engine;

// What an AI system prompt tells about the app: `avoid` (the don't-target phrases, oldest first),
// `app_name` (none for an app idea), `brief`, `store`.
using AppContext = ai::PromptContext;

// Characters of a stored description that become the brief at most.
inline constexpr std::size_t kListingBriefChars = 2000;

// The brief cut from a listing description: trimmed; when longer than 2000 characters, its first
// 2000 cut at the last line break within them, else at the last space, else kept whole, with
// trailing white space removed. Pure.
std::string brief_from_description(std::string_view description);

// The project's app context. The brief is the project's own when it is not blank (kept as
// stored), else the cut description of the first English listing with one, else of the first
// listing with one, else none; a failed listings read only means no brief. Fails only when the
// don't-target phrases cannot be read.
ApiResult<AppContext> load_project_listings(Engine& engine, const storage::ProjectRow& project);

// The project's stored listing in its main market's listing language (the market's keyword
// locale, else its first listing locale, else its search language; languages compared with
// `locales_match`), else its first stored listing; none without stored listings. `invalid_input`
// "unknown market \"{country}\"" for a main country the store's catalogue lacks; the storage
// error of the read.
ApiResult<std::optional<rules::Listing>> load_market_listing(Engine& engine,
                                                             const storage::ProjectRow& project);

// A copy of a stored listing's locale and texts.
rules::Listing clone_listing(const storage::StoredListing& listing);

}  // namespace vorlaquin::engine
