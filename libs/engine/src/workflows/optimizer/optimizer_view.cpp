#include "vorlaquin/engine/optimizer/view.hpp"

#include <algorithm>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/consoles/credentials.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/optimizer/copy_checks.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/listing_option.hpp"
#include "vorlaquin/engine/optimizer/run_context.hpp"
#include "vorlaquin/engine/optimizer/title_rule.hpp"
#include "vorlaquin/engine/optimizer/view_text.hpp"
#include "vorlaquin/engine/optimizer/winnability.hpp"
#include "vorlaquin/engine/projects/app_context.hpp"
#include "vorlaquin/engine/projects/project_services.hpp"
#include "vorlaquin/storage/listings.hpp"

namespace vorlaquin::engine {
namespace {

bool empty_listing(const rules::Listing& l) {
    return l.locale.empty() && !l.title && !l.subtitle && !l.keywords && !l.short_description &&
           !l.description && !l.promotional_text;
}

std::vector<CopyAnalysis> copy_analyses(Store store, const std::optional<std::string>& description,
                                        const std::optional<std::string>& promotional,
                                        const std::vector<std::string>& phrases) {
    std::vector<CopyAnalysis> out;
    if (description && !trim_unicode(*description).empty()) {
        out.push_back(check_copy_text(store, CopyField::description, *description, phrases));
    }
    if (store != Store::google && promotional && !trim_unicode(*promotional).empty()) {
        out.push_back(check_copy_text(store, CopyField::promotional_text, *promotional, phrases));
    }
    return out;
}

}  // namespace

ApiResult<OptimizerState> build_optimizer_view(Engine& engine, std::string_view project_id) {
    const std::int64_t id = VQ_TRY(parse_id("project", project_id));
    OptimizerDoc doc = VQ_TRY(load_optimizer_doc(engine, id));
    const auto listings = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::read_project_listings(conn, id);
    }));
    const storage::ProjectRow project = VQ_TRY(load_project(engine, id));
    OptimizerState& state = doc.state;

    for (LocaleDraft& draft : state.locales) {
        std::optional<rules::Listing> live;
        for (const auto& stored : listings) {
            if (iequals_ascii(trim_unicode(stored.locale), trim_unicode(draft.locale))) {
                live = clone_listing(stored);
                break;
            }
        }
        draft.metrics = locale_draft_metrics(project.store, draft, live);
    }

    if (state.step == OptimizerStep::idle && empty_listing(state.current)) {
        if (auto market = VQ_TRY(load_market_listing(engine, project))) state.current = *market;
    }
    state.console_linked =
        project.store_app_id.has_value() && project_console_account(engine, project).has_value();
    state.keywords_unknown = !state.console_linked && project.store == Store::apple &&
                             trim_unicode(state.current.keywords.value_or("")).empty();

    std::vector<ListingOption> options;
    for (const ListingOption& stored : state.options) {
        ListingOption rebuilt = build_listing_option(doc, stored.listing, stored.id, stored.label,
                                                     stored.rationale, stored.custom);
        rebuilt.recommended = stored.recommended && option_gain(rebuilt) >= 0;
        options.push_back(std::move(rebuilt));
    }
    state.options = apply_title_rule(doc, std::move(options));
    state.verdict = optimizer_verdict(doc, state.options);
    state.rationale = view_rationale(state.verdict, state.rationale);

    state.copy.target_phrases = copy_target_phrases(doc);
    state.copy.analysis = copy_analyses(project.store, state.copy.description,
                                        state.copy.promotional_text, state.copy.target_phrases);
    state.copy.current_analysis =
        copy_analyses(project.store, state.current.description, state.current.promotional_text,
                      state.copy.target_phrases);
    return std::move(doc.state);
}

}  // namespace vorlaquin::engine
