#include "vorlaquin/engine/optimizer/start_run.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/answers.hpp"
#include "vorlaquin/ai/compose_check.hpp"
#include "vorlaquin/ai/phrase_ideas.hpp"
#include "vorlaquin/ai/schemas.hpp"
#include "vorlaquin/ai/task_call.hpp"
#include "vorlaquin/ai/task_prompts.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/ai/ai_task.hpp"
#include "vorlaquin/engine/ai/ai_tasks.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/optimizer/app_strength.hpp"
#include "vorlaquin/engine/optimizer/compose_run.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/measure_phrases.hpp"
#include "vorlaquin/engine/optimizer/run_context.hpp"
#include "vorlaquin/engine/optimizer/start_doc.hpp"
#include "vorlaquin/engine/projects/app_context.hpp"
#include "vorlaquin/engine/projects/keywords.hpp"
#include "vorlaquin/engine/projects/project_services.hpp"
#include "vorlaquin/engine/search_terms/view.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/rules/store_locales.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::engine {
namespace {

constexpr std::uint32_t kStartSteps = 3;
constexpr std::uint32_t kStartOptions = 3;

std::vector<ai::PhraseMetric> scout_metrics(const std::vector<PhraseMetric>& measured) {
    std::vector<ai::PhraseMetric> out;
    for (const auto& m : measured) {
        std::optional<std::int64_t> rank;
        if (m.rank) rank = *m.rank;
        out.push_back({m.phrase, rank, m.volume, m.difficulty, m.popularity});
    }
    return out;
}

std::string upper_ascii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// The winnability model of the current data bundle (its generic words installed), or none.
std::optional<rules::WinnabilityTables> current_winnability(Engine& engine) {
    auto bundle = engine.data_bundle->current();
    if (!bundle || !*bundle || !(*bundle)->scoring) return std::nullopt;
    rules::set_generic_words((*bundle)->scoring->generic_words);
    return (*bundle)->scoring->winnability;
}

// The tracked phrases of the project in `country`, the first 30.
ApiResult<std::vector<std::string>> tracked_in_country(Engine& engine, std::int64_t project_id,
                                                       std::string_view country) {
    const auto pairs = VQ_TRY(load_tracked_phrases(engine, project_id));
    return phrases_in_country(pairs, country, kStartTrackedPhrases);
}

}  // namespace

ai::AiRequest build_scout_request(const ai::PromptPack& pack, const ai::PromptContext& context,
                                  Store store, const ScoutInput& input,
                                  const ai::AiCallOptions& options) {
    const ai::SystemPrompt system = ai::build_system_prompt(pack, context, "optimizer.scout.role");
    const ai::PromptVars vars{
        {"locale", input.locale},
        {"country", upper_ascii(input.country)},
        {"listing", ai::wrap_data_block("current_listing", ai::describe_name_fields(input.listing, store))},
        {"measured", ai::wrap_data_block("measured_phrases",
                                         ai::format_phrase_metrics(scout_metrics(input.measured)))},
        {"max", std::to_string(kScoutIdeas)},
    };
    nlohmann::json schema = ai::schema_object(
        {{"phrases", ai::schema_array(ai::phrase_idea_schema(), 1, kScoutIdeas)}});
    return ai::new_ai_request(options, system.task_label, system.text,
                              ai::render_prompt(pack, "optimizer.scout.prompt", vars),
                              std::move(schema));
}

ApiStatus run_optimizer_start(const JobContext& ctx, const tasks::OptimizerStart& task) {
    Engine& engine = ctx.engine();
    const storage::ProjectRow project = VQ_TRY(load_project(engine, task.project_id));
    const AiTaskContext ai_task = VQ_TRY(prepare_ai_task(engine, task.ai));

    const rules::MarketInfo* found = rules::market_for_locale(project.store, task.locale);
    if (found == nullptr) found = rules::find_market(project.store, project.main_country);
    const rules::MarketInfo& market = *VQ_TRY(require_test_market(found, task.locale));

    std::optional<rules::Listing> stored = VQ_TRY(load_stored_listing(engine, project.id, task.locale));
    if (!stored) stored = listing_if_market_locale(VQ_TRY(load_market_listing(engine, project)), market);
    rules::Listing current = stored.value_or(rules::Listing{});
    current.locale = task.locale;

    OptimizerStartInput start;
    start.project_id = project.id;
    start.store = project.store;
    start.main_locale = task.locale;
    start.main_market = market.country;
    start.brand_terms = brand_terms_from_name(project);
    start.keywords_unknown = !has_console_link(engine, project) && project.store == Store::apple &&
                             trim_unicode(current.keywords.value_or("")).empty();
    start.current = current;
    VQ_TRY(start_optimizer_doc(engine, project.id, start));

    VQ_TRY(set_job_progress(ctx, 0, kStartSteps, "Measuring tracked phrases"));
    const std::vector<std::string> tracked =
        VQ_TRY(tracked_in_country(engine, project.id, market.country));
    const std::vector<PhraseMetric> measured_tracked =
        VQ_TRY(measure_phrases(engine, ctx, project, market.country, tracked, false));

    VQ_TRY(set_job_progress(ctx, 1, kStartSteps, "Scouting new phrases"));
    const AppContext context = VQ_TRY(load_listings_with_directions(engine, project, task.directions));
    const ai::AiCallOptions options = job_ai_options(ctx);
    const ai::AiRequest request = build_scout_request(
        *ai_task.prompts, context, project.store,
        {task.locale, market.country, ai::name_field_texts(current), measured_tracked}, options);
    std::vector<std::string> measured_normal;
    for (const auto& m : measured_tracked) measured_normal.push_back(rules::normalize_phrase(m.phrase));
    const ai::AnswerReader<std::vector<ai::PhraseIdea>> reader{
        ai::decode_scout_answer, [&](const std::vector<ai::PhraseIdea>& ideas) {
            std::vector<std::string> phrases;
            for (const auto& idea : ideas) phrases.push_back(idea.phrase);
            ai::ProblemList problems = ai::check_phrase_list(phrases);
            for (auto& p : ai::already_measured_problems(ideas, measured_normal)) {
                problems.push_back(std::move(p));
            }
            return problems;
        }};
    auto ideas = ai::run_ai_task(*ai_task.client, *ai_task.pool, request, reader, options);
    if (!ideas) return unexpected(ai_error_to_api(ideas.error()));
    std::vector<std::string> scouted;
    for (const auto& idea : *ideas) scouted.push_back(rules::normalize_phrase(idea.phrase));
    scouted = drop_avoided_phrases(std::move(scouted), context.avoid);
    const std::vector<PhraseMetric> measured_scout =
        VQ_TRY(measure_phrases(engine, ctx, project, market.country, scouted, false));

    const std::vector<PhraseMetric> merged = append_new_metrics(measured_tracked, measured_scout);
    const std::optional<double> strength = app_strength(engine, project, market.country);
    const std::optional<rules::WinnabilityTables> tables = current_winnability(engine);
    VQ_TRY(update_optimizer_doc_with(engine, project.id, [&](OptimizerDoc& doc) -> ApiStatus {
        doc.measured = merged;
        doc.strength = strength;
        doc.winnability = tables;
        return {};
    }));

    VQ_TRY(set_job_progress(ctx, 2, kStartSteps, "Composing options"));
    VQ_TRY(compose_listing_options(ctx, project, ai_task, task.directions, kStartOptions));
    return set_job_progress(ctx, kStartSteps, kStartSteps);
}

ApiStatus run_optimizer_more(const JobContext& ctx, const tasks::OptimizerMore& task) {
    Engine& engine = ctx.engine();
    const storage::ProjectRow project = VQ_TRY(load_project(engine, task.project_id));
    const AiTaskContext ai_task = VQ_TRY(prepare_ai_task(engine, std::nullopt));
    const OptimizerDoc doc = VQ_TRY(load_optimizer_doc(engine, project.id));
    const std::string country = doc.state.main_market.value_or(project.main_country);

    VQ_TRY(set_job_progress(ctx, 0, 2, "Measuring phrases"));
    std::vector<std::string> stored;
    for (const auto& m : doc.measured) stored.push_back(m.phrase);
    const std::vector<std::string> phrases =
        union_phrases(stored, VQ_TRY(tracked_in_country(engine, project.id, country)));
    const std::vector<PhraseMetric> fresh =
        VQ_TRY(measure_phrases(engine, ctx, project, country, phrases, false));
    VQ_TRY(update_optimizer_doc_with(engine, project.id, [&](OptimizerDoc& latest) -> ApiStatus {
        latest.measured = merge_measured_phrases(latest.measured, fresh);
        return {};
    }));

    VQ_TRY(set_job_progress(ctx, 1, 2, "Composing options"));
    VQ_TRY(compose_listing_options(ctx, project, ai_task, task.directions, task.count));
    return set_job_progress(ctx, 2, 2);
}

}  // namespace vorlaquin::engine
