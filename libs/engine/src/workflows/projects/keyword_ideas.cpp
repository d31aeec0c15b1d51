#include "vorlaquin/engine/projects/keyword_ideas.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/answers.hpp"
#include "vorlaquin/ai/phrase_ideas.hpp"
#include "vorlaquin/ai/task_call.hpp"
#include "vorlaquin/engine/ai/ai_task.hpp"
#include "vorlaquin/engine/ai/ai_tasks.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/projects/app_context.hpp"
#include "vorlaquin/engine/projects/keywords.hpp"
#include "vorlaquin/engine/projects/localize_keywords.hpp"
#include "vorlaquin/engine/projects/project_services.hpp"
#include "vorlaquin/rules/markets.hpp"

namespace vorlaquin::engine {
namespace {

Result<std::vector<ai::PhraseIdea>, std::string> idea_list(const nlohmann::json& object,
                                                          const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) return unexpected(std::string("missing field `") + key + "`");
    auto ideas = ai::parse_phrase_ideas(*it);
    if (!ideas) return unexpected(std::string(key) + ": " + ideas.error());
    return std::move(*ideas);
}

}  // namespace

Result<KeywordSuggestions, std::string> decode_keyword_suggestions(const nlohmann::json& value) {
    if (!value.is_object()) {
        return unexpected(std::string("invalid type: ") + value.type_name() +
                          ", expected struct KeywordSuggestions");
    }
    KeywordSuggestions answer;
    answer.ideas = VQ_TRY(idea_list(value, "ideas"));
    answer.from_listing = VQ_TRY(idea_list(value, "from_listing"));
    return answer;
}

ai::ProblemList keyword_suggestion_problems(const KeywordSuggestions& answer,
                                            const std::vector<std::string>& tracked) {
    std::vector<std::string> phrases;
    for (const auto& idea : answer.from_listing) phrases.push_back(idea.phrase);
    for (const auto& idea : answer.ideas) phrases.push_back(idea.phrase);
    ai::ProblemList problems = ai::check_phrase_list(phrases);
    for (const auto& idea : answer.ideas) {
        if (std::find(tracked.begin(), tracked.end(), normalize_phrase(idea.phrase)) !=
            tracked.end()) {
            problems.push_back("ideas: \"" + idea.phrase + "\" is already tracked");
        }
    }
    return problems;
}

ApiResult<std::vector<std::int64_t>> suggest_listing_keywords(
    const JobContext& ctx, const storage::ProjectRow& project, const std::optional<std::string>& hint,
    std::uint32_t count, std::optional<AiProviderId> provider, bool save_listing_phrases) {
    Engine& engine = ctx.engine();
    const AiTaskContext task = VQ_TRY(prepare_ai_task(engine, provider));
    const rules::Listing listing = VQ_TRY(load_market_listing(engine, project))
                                       .value_or(rules::Listing{});
    // `load_market_listing` has refused a main country the catalogue lacks.
    const rules::MarketInfo* market = rules::find_market(project.store, project.main_country);
    std::vector<std::string> labels;
    for (const auto& row : VQ_TRY(load_project_keywords(engine, project.id))) {
        labels.push_back(row.label);
    }
    std::optional<std::string> description = listing.description;
    if (hint) description = "Focus on: " + *hint + "\n\n" + listing.description.value_or("");
    const AppContext context = VQ_TRY(load_project_listings(engine, project));
    const ai::AiCallOptions options = job_ai_options(ctx);

    ai::TaskRequestParts parts = ai::build_listing_ideas_request(
        *task.prompts, context, ai::market_search_language(*market), ai::name_field_texts(listing),
        description, labels, count);
    const ai::AiRequest request =
        ai::new_ai_request(options, parts.task_label, std::move(parts.system_prompt),
                           std::move(parts.user_prompt), std::move(parts.schema));
    std::vector<std::string> tracked;
    for (const auto& label : labels) tracked.push_back(normalize_phrase(label));
    const ai::AnswerReader<KeywordSuggestions> reader{
        decode_keyword_suggestions,
        [&](const KeywordSuggestions& answer) { return keyword_suggestion_problems(answer, tracked); }};
    auto answer = ai::run_ai_task(*task.client, *task.pool, request, reader, options);
    if (!answer) return unexpected(ai_error_to_api(answer.error()));

    std::vector<NewKeyword> keywords;
    if (save_listing_phrases) {
        for (const auto& idea : answer->from_listing) {
            keywords.push_back({normalize_phrase(idea.phrase), storage::Section::listing,
                                storage::KeywordSource::ai});
        }
    }
    for (const auto& idea : answer->ideas) {
        keywords.push_back(
            {normalize_phrase(idea.phrase), storage::Section::idea, storage::KeywordSource::ai});
    }
    return insert_keywords(engine, project.id, keywords);
}

ApiStatus run_suggest_job(const JobContext& ctx, std::int64_t project_id,
                          std::optional<std::uint32_t> count, std::optional<std::string> hint) {
    Engine& engine = ctx.engine();
    const storage::ProjectRow project = VQ_TRY(load_project(engine, project_id));
    VQ_TRY(set_job_progress(ctx, 0, 2, "Asking AI for ideas"));
    const auto ids = VQ_TRY(suggest_listing_keywords(ctx, project, hint,
                                                     count.value_or(kDefaultIdeaCount),
                                                     std::nullopt, false));
    publish_state_changed(engine, {project_id});
    VQ_TRY(set_job_progress(ctx, 1, 2));
    if (!ids.empty()) {
        VQ_TRY(localize_project_keywords(ctx, project, {ids, std::nullopt, 1, 2}));
    }
    return set_job_progress(ctx, 2, 2);
}

}  // namespace vorlaquin::engine
