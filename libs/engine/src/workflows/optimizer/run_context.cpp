#include "vorlaquin/engine/optimizer/run_context.hpp"

#include <algorithm>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::engine {
namespace {

constexpr std::size_t kMeasuredTargets = 8;

}  // namespace

ApiResult<AppContext> load_listings_with_directions(Engine& engine,
                                                    const storage::ProjectRow& project,
                                                    const std::optional<std::string>& directions) {
    AppContext context = VQ_TRY(load_project_listings(engine, project));
    if (directions && !trim_unicode(*directions).empty()) {
        context.brief = context.brief.value_or("") + "\n\nDirections for this listing: " + *directions;
    }
    return context;
}

std::vector<std::string> copy_target_phrases(const OptimizerDoc& doc) {
    if (!doc.state.copy.target_phrases.empty()) return doc.state.copy.target_phrases;
    if (!doc.state.core_phrases.empty()) return doc.state.core_phrases;
    std::vector<const PhraseMetric*> ranked;
    for (const auto& metric : doc.measured) ranked.push_back(&metric);
    std::stable_sort(ranked.begin(), ranked.end(), [](const PhraseMetric* a, const PhraseMetric* b) {
        if (a->rank && b->rank) return *a->rank < *b->rank;
        return a->rank.has_value() && !b->rank.has_value();
    });
    std::vector<std::string> out;
    for (std::size_t i = 0; i < ranked.size() && i < kMeasuredTargets; ++i) {
        out.push_back(ranked[i]->phrase);
    }
    return out;
}

}  // namespace vorlaquin::engine
