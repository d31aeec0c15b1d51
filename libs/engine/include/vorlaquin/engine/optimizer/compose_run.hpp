// Composing listing options: asks the AI for candidate listings of the main locale built from the
// measured phrases, with written guidance on which phrases the app can win, redrafts once when the
// recommended option reaches fewer searches than the current listing or no option leads the name
// with a winnable phrase, then decides the recommended option and adds the options to the
// document in one transaction.
//
// Blocks the job thread for the AI calls; the database lock is taken only for the final write.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class Engine;
class JobContext;
struct AiTaskContext;

// The options asked for: `wanted` held within 1..5.
std::uint32_t compose_wanted(std::uint32_t wanted);

// The guidance on winnable and out-of-reach phrases; none without strength, tables or a winnable
// phrase.
std::optional<std::string> compose_guidance(const OptimizerDoc& doc, Store store);

// The "fewer searches" problem of a first draft whose recommended option (an index into
// `options`) loses reach against `current`, naming the covered phrases it dropped.
std::optional<std::string> fewer_searches_problem(const ListingOption& current,
                                                  std::span<const ListingOption> options,
                                                  std::optional<std::size_t> recommended);

// The problem of a draft where no option's title carries one of the first 8 title phrases.
std::optional<std::string> winnable_name_problem(const OptimizerDoc& doc, Store store,
                                                 std::span<const ListingOption> options);

// The option to recommend from the AI's pick: the AI's option while it holds reach and the best
// option (highest effective reach among those holding reach, the later on ties) is not more than
// 1.1 times better; else the best; none when no option holds reach.
std::optional<std::size_t> pick_composed_option(std::span<const ListingOption> options,
                                                std::optional<std::size_t> ai_pick);

// The compose run: `wanted` options (held within 1..5) with the owner's directions.
ApiStatus compose_listing_options(const JobContext& ctx, const storage::ProjectRow& project,
                                  const AiTaskContext& task,
                                  const std::optional<std::string>& directions,
                                  std::uint32_t wanted);

}  // namespace vorlaquin::engine
