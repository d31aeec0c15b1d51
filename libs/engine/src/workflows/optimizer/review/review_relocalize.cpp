#include "vorlaquin/engine/optimizer/review/review_relocalize.hpp"

#include <algorithm>
#include <memory>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/localize_fast.hpp"
#include "vorlaquin/engine/optimizer/localize_inputs.hpp"
#include "vorlaquin/engine/optimizer/publish_listings.hpp"
#include "vorlaquin/engine/projects/app_context.hpp"
#include "vorlaquin/rules/store_locales.hpp"
#include "vorlaquin/storage/listings.hpp"

namespace vorlaquin::engine {

namespace {

template <class Map>
const typename Map::mapped_type* lookup_lower(const Map& map, std::string_view locale) {
    const auto found = map.find(ascii_lower(locale));
    return found == map.end() ? nullptr : &found->second;
}

bool listed(const std::vector<std::string>& locales, std::string_view locale) {
    return std::any_of(locales.begin(), locales.end(),
                       [&](const std::string& l) { return iequals_ascii(l, locale); });
}

}  // namespace

ApiStatus relocalize_after_review(Engine& engine, std::int64_t project_id, Store store,
                                  const std::vector<std::string>& locales,
                                  const std::map<std::string, std::vector<std::string>>& required) {
    std::vector<std::string> blocked;
    auto english = std::make_shared<const EnglishWords>();
    if (engine.data_bundle) {
        blocked = audit_table_words(*engine.data_bundle);
        english = std::make_shared<const EnglishWords>(load_english_words(*engine.data_bundle));
    }
    const auto stored = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::read_project_listings(conn, project_id);
    }));
    std::vector<rules::Listing> live;
    for (const auto& row : stored) live.push_back(clone_listing(row));

    std::vector<std::string> labels;
    std::map<std::string, std::vector<std::string>> local_terms;
    for (const auto& locale : locales) {
        const rules::MarketInfo* market = rules::market_for_locale(store, locale);
        if (market == nullptr) continue;
        auto terms = VQ_TRY(load_keyword_terms(engine, project_id, market->country));
        labels = std::move(terms.labels);
        local_terms[ascii_lower(locale)] = std::move(terms.local_terms);
    }

    return update_optimizer_doc(engine, project_id, [&](OptimizerDoc& doc) -> ApiStatus {
        const auto listings = VQ_TRY(chosen_option_listings(doc));
        if (listings.empty()) return {};
        std::vector<std::pair<std::string, std::optional<std::string>>> keyword_changes;
        for (LocaleDraft& draft : doc.state.locales) {
            if (!listed(locales, draft.locale)) continue;
            FastLocalizeInput input;
            input.locale = draft.locale;
            input.source = listings.front();
            if (const auto* phrases = lookup_lower(required, draft.locale))
                input.required_phrases = *phrases;
            input.candidates = candidate_phrases_by_volume(draft.candidates);
            input.blocked_words = blocked;
            input.tracked_labels = labels;
            if (const auto* terms = lookup_lower(local_terms, draft.locale))
                input.local_terms = *terms;
            input.english_words = english;
            const auto row = std::find_if(live.begin(), live.end(), [&](const rules::Listing& l) {
                return iequals_ascii(l.locale, draft.locale);
            });
            if (row != live.end()) input.live_listing = *row;
            input.store = store;
            rules::Listing result = fast_localize(draft.listing, input);
            if (result.keywords != draft.listing.keywords) {
                keyword_changes.emplace_back(draft.locale, result.keywords);
            }
            draft.listing = std::move(result);
        }
        for (const auto& [locale, keywords] : keyword_changes) {
            for (ReviewChange& change : doc.state.review.changes) {
                if (change.applied && change.locale == locale &&
                    change.field == rules::ListingField::keywords) {
                    change.after = keywords.value_or("");
                }
            }
        }
        return {};
    });
}

}  // namespace vorlaquin::engine
