#include "vorlaquin/engine/optimizer/copy_run.hpp"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/localize_batches.hpp"
#include "vorlaquin/ai/prompt_pack.hpp"
#include "vorlaquin/ai/schemas.hpp"
#include "vorlaquin/ai/task_call.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/ai/ai_task.hpp"
#include "vorlaquin/engine/ai/ai_tasks.hpp"
#include "vorlaquin/engine/commands/optimizer.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/optimizer/copy_checks.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/run_context.hpp"
#include "vorlaquin/engine/projects/project_services.hpp"
#include "vorlaquin/engine/stores/markets.hpp"

namespace vorlaquin::engine {
namespace {

std::string copy_upper_ascii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// The main listing the copy is written for: the chosen option's when one is chosen and found,
// else the listing the optimizer started from.
const rules::Listing& copy_source_listing(const OptimizerDoc& doc) {
    if (doc.state.chosen_option_id) {
        for (const auto& option : doc.state.options) {
            if (option.id == *doc.state.chosen_option_id) return option.listing;
        }
    }
    return doc.state.current;
}

std::string target_lines(const std::vector<PhraseMetric>& targets) {
    std::vector<std::string> lines;
    for (const auto& target : targets) {
        lines.push_back(target.phrase + " (volume " +
                        (target.volume ? std::to_string(*target.volume) : std::string("?")) + ")");
    }
    return ai::bullet_list(lines);
}

std::string copy_rule(const ai::PromptPack& pack, Store store, CopyField field) {
    if (field == CopyField::promotional_text) {
        return ai::render_prompt(pack, "copy.rule.promotional_text", {{"limit", "170"}});
    }
    if (store == Store::google) {
        char density[16];
        std::snprintf(density, sizeof density, "%.1f", kStuffingDensity);
        return ai::render_prompt(pack, "copy.rule.description.google",
                                 {{"limit", "4000"}, {"max_density", density}});
    }
    return ai::render_prompt(pack, "copy.rule.description.apple", {{"limit", "4000"}});
}

std::optional<std::string> trimmed_or_none(std::string_view text) {
    const std::string_view trimmed = trim_unicode(text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

}  // namespace

ApiStatus run_copy_rewrite(const JobContext& ctx, const tasks::OptimizerCopy& task) {
    Engine& engine = ctx.engine();
    const storage::ProjectRow project = VQ_TRY(load_project(engine, task.project_id));
    const AiTaskContext ai_task = VQ_TRY(prepare_ai_task(engine, task.ai));
    const OptimizerDoc doc = VQ_TRY(load_optimizer_doc(engine, project.id));
    const std::string locale = VQ_TRY(require_main_locale(doc.state.main_locale));
    const std::vector<CopyField> fields = VQ_TRY(check_copy_fields(project.store, task.fields));
    const bool want_description =
        std::ranges::find(fields, CopyField::description) != fields.end();
    const bool want_promotional =
        std::ranges::find(fields, CopyField::promotional_text) != fields.end();
    const std::string country = doc.state.main_market.value_or(project.main_country);
    const std::vector<std::string> phrases = copy_target_phrases(doc);

    VQ_TRY(set_job_progress(ctx, 0, 1, "Writing copy"));
    const rules::MarketInfo* market = VQ_TRY(require_market(project.store, country));
    const std::string search_country = ai::market_search_language(*market).country;
    const rules::Listing& source = copy_source_listing(doc);
    const std::vector<PhraseMetric> targets = target_phrase_metrics(phrases, doc);
    const CopyDraftAsk ask{project.store, fields, phrases};
    const AppContext context =
        VQ_TRY(load_listings_with_directions(engine, project, task.directions));
    const ai::AiCallOptions options = job_ai_options(ctx);

    const ai::PromptPack& pack = *ai_task.prompts;
    const ai::SystemPrompt system = ai::build_system_prompt(pack, context, "copy.role");
    const std::string current_copy = ai::render_prompt(
        pack, "copy.current",
        {{"description", doc.state.current.description.value_or("(none)")},
         {"promotional_text", doc.state.current.promotional_text.value_or("(none)")}});
    std::vector<std::string> rules_text;
    for (const CopyField field : fields) rules_text.push_back(copy_rule(pack, context.store, field));
    std::string joined_rules;
    for (const auto& rule : rules_text) {
        if (!joined_rules.empty()) joined_rules += '\n';
        joined_rules += rule;
    }
    const ai::PromptVars vars{
        {"locale", locale},
        {"country", copy_upper_ascii(search_country)},
        {"listing", ai::wrap_data_block("listing", ai::describe_name_fields(
                                                       ai::name_field_texts(source), project.store))},
        {"current", ai::wrap_data_block("current_copy", current_copy)},
        {"targets", ai::wrap_data_block("target_phrases",
                                        targets.empty() ? "(none)" : target_lines(targets))},
        {"rules", joined_rules},
    };
    std::vector<std::pair<std::string, nlohmann::json>> properties;
    if (want_description) {
        properties.emplace_back("description", ai::schema_string_max(copy_field_limit(CopyField::description)));
    }
    if (want_promotional) {
        properties.emplace_back("promotional_text",
                                ai::schema_string_max(copy_field_limit(CopyField::promotional_text)));
    }
    properties.emplace_back("rationale", ai::schema_string());
    const ai::AiRequest request =
        ai::new_ai_request(options, system.task_label, system.text,
                           ai::render_prompt(pack, "copy.prompt", vars), ai::schema_object(properties));

    const ai::AnswerReader<CopyDraft> reader{
        decode_copy_draft, [&](const CopyDraft& draft) { return copy_draft_problems(ask, draft); }};
    auto answer = ai::run_ai_task(*ai_task.client, *ai_task.pool, request, reader, options);
    if (!answer) return unexpected(ai_error_to_api(answer.error()));

    VQ_TRY(update_optimizer_doc_with(engine, project.id, [&](OptimizerDoc& latest) -> ApiStatus {
        const ListingCopy old_copy = latest.state.copy;
        ListingCopy copy = old_copy;
        if (want_description) copy.description = trimmed_or_none(answer->description);
        if (want_promotional) copy.promotional_text = trimmed_or_none(answer->promotional_text);
        copy.rationale = trimmed_or_none(answer->rationale);
        latest.state.copy = mark_copy_for_publish(project.store, old_copy, std::move(copy));
        sync_copy_description(latest, old_copy);
        return {};
    }));
    return set_job_progress(ctx, 1, 1);
}

}  // namespace vorlaquin::engine
