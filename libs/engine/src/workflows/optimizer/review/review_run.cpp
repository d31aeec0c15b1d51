#include "vorlaquin/engine/optimizer/review/review_run.hpp"

#include <algorithm>
#include <map>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/ai/ai_tasks.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/field_edits.hpp"
#include "vorlaquin/engine/optimizer/keyword_top_up.hpp"
#include "vorlaquin/engine/optimizer/localize_inputs.hpp"
#include "vorlaquin/engine/optimizer/review/review_apply.hpp"
#include "vorlaquin/engine/optimizer/review/review_pass.hpp"
#include "vorlaquin/engine/optimizer/review/review_relocalize.hpp"
#include "vorlaquin/engine/optimizer/review/review_task.hpp"
#include "vorlaquin/engine/projects/app_context.hpp"
#include "vorlaquin/storage/listings.hpp"

namespace vorlaquin::engine {

namespace {

using rules::ListingField;

constexpr std::uint32_t kStepUnits = 20;

ApiResult<std::vector<rules::Listing>> load_stored_listings(Engine& engine,
                                                            std::int64_t project_id) {
    const auto rows = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::read_project_listings(conn, project_id);
    }));
    std::vector<rules::Listing> listings;
    for (const auto& row : rows) listings.push_back(clone_listing(row));
    return listings;
}

bool has_main_listing(const OptimizerState& state) {
    return state.main_locale.has_value() && state.chosen_option_id.has_value();
}

ReviewFixes unchanged_fixes(const std::vector<FieldText>& texts) {
    ReviewFixes fixes;
    for (const FieldText& text : texts) fixes[{text.locale, text.field}] = {text.text, text.text};
    return fixes;
}

// The searches each draft's locale wins: the ranked ones of its market and its picked candidates.
LocaleSearchMap locale_searches(const OptimizerState& state,
                                const std::map<std::string, std::vector<std::string>>& ranked) {
    LocaleSearchMap searches;
    for (const LocaleDraft& draft : state.locales) {
        const std::string key = ascii_lower(draft.locale);
        LocaleSearches entry;
        if (const auto found = ranked.find(key); found != ranked.end())
            entry.ranked = found->second;
        for (const auto& group : draft.candidates) {
            for (const auto& candidate : group.options) {
                if (!candidate.picked) continue;
                const auto same = [&](const std::string& p) {
                    return iequals_ascii(p, candidate.phrase);
                };
                if (std::any_of(entry.ranked.begin(), entry.ranked.end(), same) ||
                    std::any_of(entry.winning.begin(), entry.winning.end(), same)) {
                    continue;
                }
                entry.winning.push_back(candidate.phrase);
            }
        }
        searches[key] = std::move(entry);
    }
    return searches;
}

std::vector<std::string> part_locales(const OptimizerState& state, ReviewPart part) {
    std::vector<std::string> locales;
    if (!has_main_listing(state)) return locales;
    if (part != ReviewPart::names) locales.push_back(*state.main_locale);
    for (const LocaleDraft& draft : state.locales) {
        if (draft.status == LocaleStatus::pending ||
            iequals_ascii(draft.locale, *state.main_locale)) {
            continue;
        }
        locales.push_back(draft.locale);
    }
    return locales;
}

// Everything from the gathering to the write; the caller handles the stale flag on failure.
ApiStatus review_and_write(JobContext& ctx, const storage::ProjectRow& project,
                           const AiTaskContext& task, const ai::PromptContext& app,
                           const OptimizerDoc& doc, const std::vector<ReviewPart>& parts,
                           bool& written) {
    Engine& engine = ctx.engine();
    const OptimizerState& state = doc.state;
    const FixCheckContext checks{doc.brand_terms, app.avoid, project.store};
    ReviewTaskContext context;
    context.options = job_ai_options(ctx);
    context.task = task;
    context.app = app;
    context.material = {main_name_texts(doc), state.core_phrases, doc.brand_terms,
                        main_listing_links(doc), live_listing_facts(doc)};
    context.doc = &doc;
    const auto stored = VQ_TRY(load_stored_listings(engine, project.id));
    context.topics = build_topic_texts(state.current, stored);

    std::map<std::string, std::vector<std::string>> ranked;
    for (const LocaleDraft& draft : state.locales) {
        ranked[ascii_lower(draft.locale)] =
            VQ_TRY(ranked_searches(engine, ctx, project, draft.market, true));
    }
    context.searches = locale_searches(state, ranked);

    const UtcTime now = engine.clock().now();
    const std::int64_t stamp = now.time_since_epoch().count();
    const std::string at = format_rfc3339_seconds(engine.clock().now());
    const std::uint32_t steps = static_cast<std::uint32_t>(
        std::min<std::size_t>(parts.size() + 1, UINT32_MAX / kStepUnits));
    const std::uint32_t total = steps * kStepUnits;

    std::vector<ReviewIssue> issues;
    std::vector<FieldText> texts;
    std::vector<ReviewRun> runs;
    for (std::uint32_t i = 0; i < parts.size(); ++i) {
        const ReviewPart part = parts[i];
        VQ_TRY(set_job_progress(ctx, i * kStepUnits, total, std::string(review_part_label(part))));
        std::vector<FieldText> part_texts;
        for (const auto& locale : part_locales(state, part)) {
            for (auto& text :
                 part_field_texts(doc, locale, part, review_part_fields(project.store, part))) {
                part_texts.push_back(std::move(text));
            }
        }
        auto result = VQ_TRY(review_part_with_ai(context, part_texts, part, at,
                                                 review_progress(ctx, part, i, steps)));
        for (auto& issue : result.issues) issues.push_back(std::move(issue));
        runs.push_back(std::move(result.run));
        texts.insert(texts.end(), part_texts.begin(), part_texts.end());
    }
    VQ_TRY(set_job_progress(ctx, (steps - 1) * kStepUnits, total, "Checking the fixes"));

    ReviewOutcome outcome;
    outcome.fixes = unchanged_fixes(texts);
    apply_review_issues(outcome, order_issues(std::move(issues)), checks, stamp, ChangeIdForm::ai);

    auto recheck =
        VQ_TRY(recheck_with_ai(context, parts, changed_fixed_texts(texts, outcome.fixes), at));
    const auto tries = second_try_texts(recheck, outcome.fixes, checks);
    const auto second = VQ_TRY(recheck_with_ai(context, parts, tries, at));
    outcome =
        settle_recheck(std::move(outcome), std::move(recheck), drop_flagged_texts(tries, second));

    const auto overlaid = overlay_fixed_texts(outcome.fixes, texts);
    ReviewOutcome rules_outcome;
    rules_outcome.fixes = unchanged_fixes(overlaid);
    apply_review_issues(rules_outcome,
                        order_issues(rule_issues(overlaid, context.material.allowed_links)), checks,
                        stamp, ChangeIdForm::rule);
    merge_rule_outcome(outcome, std::move(rules_outcome));
    const auto siblings = sibling_texts(doc, outcome.fixes);
    outcome = guard_winning_searches(std::move(outcome), context.searches, siblings);

    std::vector<std::string> reviewed;
    for (const auto& [key, pair] : outcome.fixes) reviewed.push_back(key.first);

    VQ_TRY(apply_review_outcome(engine, project.id, parts, outcome, texts, std::move(runs)));
    written = true;
    VQ_TRY(relocalize_after_review(engine, project.id, project.store, reviewed, ranked));
    VQ_TRY(review_keyword_top_up(ctx, project, task, reviewed, doc));
    return set_job_progress(ctx, total, total);
}

}  // namespace

std::vector<ReviewPart> all_review_parts() {
    return {ReviewPart::names, ReviewPart::keywords, ReviewPart::copy};
}

std::vector<ListingField> review_part_fields(Store store, ReviewPart part) {
    const bool google = store == Store::google;
    switch (part) {
        case ReviewPart::names:
            return {ListingField::title,
                    google ? ListingField::short_description : ListingField::subtitle};
        case ReviewPart::keywords:
            return {google ? ListingField::short_description : ListingField::keywords};
        case ReviewPart::copy:
            if (google) return {ListingField::description};
            return {ListingField::promotional_text, ListingField::description};
    }
    return {};
}

std::vector<std::string> main_listing_links(const OptimizerDoc& doc) {
    const OptimizerState& state = doc.state;
    std::vector<std::string> links =
        links_in_texts({state.current.description, state.current.promotional_text,
                        state.copy.description, state.copy.promotional_text});
    for (const auto* link :
         {&state.links.marketing_url, &state.links.support_url, &state.links.privacy_url}) {
        if (*link) links.push_back(**link);
    }
    std::sort(links.begin(), links.end());
    links.erase(std::unique(links.begin(), links.end()), links.end());
    return links;
}

MaterialBlock main_name_texts(const OptimizerDoc& doc) {
    MaterialBlock block;
    const OptimizerState& state = doc.state;
    if (!has_main_listing(state)) return block;
    block.locale = *state.main_locale;
    std::vector<ListingField> fields = {ListingField::title, ListingField::short_description};
    if (state.store != Store::google)
        fields = {ListingField::title, ListingField::subtitle, ListingField::keywords};
    for (const ListingField field : fields) {
        if (auto text = field_text_for_locale(doc, block.locale, field)) {
            block.entries.push_back({field, std::move(*text), rules::field_limit(field)});
        }
    }
    return block;
}

std::string live_listing_facts(const OptimizerDoc& doc) {
    const rules::Listing& live = doc.state.current;
    std::string facts;
    for (const ListingField field :
         {ListingField::title, ListingField::subtitle, ListingField::short_description,
          ListingField::promotional_text, ListingField::description}) {
        const auto& text = rules::listing_field_text(live, field);
        if (!text || trim_unicode(*text).empty()) continue;
        if (!facts.empty()) facts += '\n';
        facts += std::string(rules::listing_field_wire_name(field)) + ": " +
                 std::string(trim_unicode(*text));
    }
    return facts;
}

ApiStatus set_review_stale(Engine& engine, std::int64_t project_id, bool stale) {
    return update_optimizer_doc(engine, project_id, [&](OptimizerDoc& doc) -> ApiStatus {
        doc.state.review.stale = stale;
        return {};
    });
}

ApiStatus run_final_review(JobContext& ctx, const tasks::OptimizerReview& input) {
    Engine& engine = ctx.engine();
    const auto project = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::read_project(conn, input.project_id);
    }));
    const AiTaskContext task = VQ_TRY(prepare_ai_task(engine, std::nullopt));
    const ai::PromptContext app = VQ_TRY(load_project_listings(engine, project));
    const OptimizerDoc doc = VQ_TRY(load_optimizer_doc(engine, project.id));
    if (!doc.state.chosen_option_id) {
        return unexpected(api_error(codes::invalid_input, "choose an option first"));
    }
    const bool was_stale = doc.state.review.stale;
    VQ_TRY(set_review_stale(engine, project.id, false));

    const std::vector<ReviewPart> parts = input.parts.empty() ? all_review_parts() : input.parts;
    bool written = false;
    auto status = review_and_write(ctx, project, task, app, doc, parts, written);
    // An old review the run never got to replace still does not match the texts.
    if (!status && !written && was_stale) (void)set_review_stale(engine, project.id, true);
    return status;
}

}  // namespace vorlaquin::engine
