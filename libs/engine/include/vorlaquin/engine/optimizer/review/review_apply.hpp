// Writing a final review's outcome into the optimizer document, in one transaction: each fixed
// field takes its new text unless the owner edited it while the review ran (then it stays, its
// changes show as not applied and a look says so), applied fixes leave notes and one undo step,
// fields over their limit are flagged, and the reviewed parts' records replace the old ones.
#pragma once

#include <cstdint>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/optimizer/review/review_rules.hpp"

namespace vorlaquin::engine {

class Engine;

// A must look for every text over its field's limit.
std::vector<ReviewLook> over_limit_looks(const std::vector<FieldText>& texts);

// The old entries of parts not reviewed, then the new entries.
template <class Entry>
std::vector<Entry> merge_review_entries(const std::vector<Entry>& old_entries,
                                        const std::vector<ReviewPart>& parts,
                                        std::vector<Entry> new_entries) {
    std::vector<Entry> merged;
    for (const Entry& entry : old_entries) {
        bool reviewed = false;
        for (const ReviewPart part : parts) reviewed = reviewed || part == entry.part;
        if (!reviewed) merged.push_back(entry);
    }
    for (Entry& entry : new_entries) merged.push_back(std::move(entry));
    return merged;
}

// `texts` are the reviewed texts as the run read them.
ApiStatus apply_review_outcome(Engine& engine, std::int64_t project_id,
                               const std::vector<ReviewPart>& parts, const ReviewOutcome& outcome,
                               const std::vector<FieldText>& texts, std::vector<ReviewRun> runs);

}  // namespace vorlaquin::engine
