// The final review run, the body of `optimizer_review` jobs: the names, keyword fields and copy of
// every locale are reviewed by the AI part by part, the fixes are applied, rechecked, ruled and
// guarded in memory, written as undoable changes, and the changed locales re-localized.
//
// Blocks the job thread. The database lock is taken for short reads and the writes only, never
// across an AI call or a store search.
#pragma once

#include <string>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/job_task.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/engine/optimizer/review/review_findings.hpp"

namespace vorlaquin::engine {

class Engine;
class JobContext;

// Names, keywords, copy.
std::vector<ReviewPart> all_review_parts();

// The fields a part reviews in a store, in order.
std::vector<rules::ListingField> review_part_fields(Store store, ReviewPart part);

// The sorted, distinct links of the live and the copy's description and promotional text, and the
// marketing, support and privacy links.
std::vector<std::string> main_listing_links(const OptimizerDoc& doc);

// The main locale's non-blank name fields (title, subtitle, keyword field on the App Store; title,
// short description on Google Play); empty without a main locale or a chosen option.
MaterialBlock main_name_texts(const OptimizerDoc& doc);

// "{field}: {text}" lines of the live main listing's non-blank texts.
std::string live_listing_facts(const OptimizerDoc& doc);

// Sets the review's `stale` flag in one update and announces the project.
ApiStatus set_review_stale(Engine& engine, std::int64_t project_id, bool stale);

// A run that ends before its write gives `stale` back when it was set at the start.
ApiStatus run_final_review(JobContext& ctx, const tasks::OptimizerReview& task);

}  // namespace vorlaquin::engine
