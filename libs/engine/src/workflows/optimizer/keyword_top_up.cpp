#include "vorlaquin/engine/optimizer/keyword_top_up.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/listing_draft.hpp"
#include "vorlaquin/ai/localize_batches.hpp"
#include "vorlaquin/ai/structured.hpp"
#include "vorlaquin/ai/task_call.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/ai/ai_tasks.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/locale_listing.hpp"
#include "vorlaquin/engine/projects/app_context.hpp"
#include "vorlaquin/rules/store_locales.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::string_view kTopUpTarget = "engine::workflows::optimizer";

std::size_t field_chars(const std::optional<std::string>& field) {
    return field ? char_count(*field) : 0;
}

std::string top_up_instruction(std::size_t count, std::string_view locale) {
    const std::string limit = std::to_string(kKeywordFieldLimit);
    return "The keyword field is " + std::to_string(count) + " of " + limit +
           " characters. Add more comma-separated words people in this market search with for "
           "what this app does, in the language of " +
           std::string(locale) + ", until the field is close to " + limit +
           " characters. Keep the name, the subtitle and every word already in the keyword field "
           "exactly as they are, and don't repeat a word of the name or subtitle.";
}

std::string previous_answer(const ai::NameFieldTexts& texts) {
    return nlohmann::json{{"draft",
                           {{"title", texts.title},
                            {"subtitle", texts.subtitle},
                            {"keywords", texts.keywords},
                            {"short_description", texts.short_description}}},
                          {"notes", ""}}
        .dump();
}

// The current entries, then each answer entry without a blocked token that is not among them.
std::string merged_keywords(const ai::NameFieldTexts& texts, std::string_view answer,
                            const std::vector<std::string>& blocked_phrases) {
    std::vector<std::string> blocked;
    for (const auto& phrase : blocked_phrases) {
        for (auto& token : rules::phrase_tokens(phrase)) blocked.push_back(std::move(token));
    }
    std::vector<std::string> entries = split_keyword_entries(std::string_view(texts.keywords));
    for (auto& entry : split_keyword_entries(answer)) {
        const auto tokens = rules::phrase_tokens(entry);
        const bool has_blocked =
            std::any_of(tokens.begin(), tokens.end(), [&](const std::string& t) {
                return std::find(blocked.begin(), blocked.end(), t) != blocked.end();
            });
        const bool known = std::any_of(entries.begin(), entries.end(), [&](const std::string& e) {
            return iequals_ascii(e, entry);
        });
        if (!has_blocked && !known) entries.push_back(std::move(entry));
    }
    std::string joined;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) joined += ',';
        joined += entries[i];
    }
    return joined;
}

}  // namespace

ApiResult<KeywordTopUp> top_up_keyword_field(rules::Listing listing, const AiTaskContext& task,
                                             const ai::PromptContext& context,
                                             const ai::LocalizeWriteInput& write,
                                             const ai::NameFieldTexts& texts,
                                             const LocaleInputs& inputs,
                                             const std::vector<std::string>& blocked_phrases,
                                             const ai::AiCallOptions& options) {
    const std::size_t count = field_chars(listing.keywords);
    if (count >= kTopUpThreshold || inputs.store == Store::google) {
        return KeywordTopUp{std::move(listing), {}};
    }
    const DraftCheck check =
        draft_domain_check(inputs.locale, inputs.avoid_phrases, inputs.blocked_words);
    ai::TaskRequestParts parts = ai::build_localize_write_request(*task.prompts, context, write);
    const ai::AiRequest first =
        ai::new_ai_request(options, parts.task_label, std::move(parts.system_prompt),
                           std::move(parts.user_prompt), std::move(parts.schema));
    const ai::AiRequest request = ai::build_repair_request(
        first, previous_answer(texts), {top_up_instruction(count, inputs.locale)});
    const Store store = inputs.store;
    const ai::AnswerReader<ai::LocaleListing> reader{
        ai::decode_locale_listing,
        [&](const ai::LocaleListing& answer) { return check(store, answer.draft); }};
    auto answer = ai::run_ai_task(*task.client, *task.pool, request, reader, options);
    if (!answer) {
        ApiError error = ai_error_to_api(answer.error());
        if (error.code == codes::cancelled) return unexpected(std::move(error));
        log_event(LogLevel::debug, kTopUpTarget, "keyword top-up failed; field kept",
                  {{"error", error.message}});
        return KeywordTopUp{std::move(listing), {}};
    }
    ai::NameFieldTexts candidate = texts;
    candidate.keywords = merged_keywords(texts, answer->draft.keywords, blocked_phrases);
    const rules::Listing cleaned = clean_locale_listing(inputs.fast_input(), inputs.avoid_phrases,
                                                        fit_keyword_field(candidate))
                                       .listing;
    std::vector<std::string> added = added_keyword_terms(listing.keywords, cleaned.keywords);
    const bool accepted = cleaned.title == listing.title && cleaned.subtitle == listing.subtitle &&
                          field_chars(cleaned.keywords) > count && !added.empty();
    if (!accepted) return KeywordTopUp{std::move(listing), {}};
    return KeywordTopUp{cleaned, std::move(added)};
}

ApiStatus review_keyword_top_up(const JobContext& ctx, const storage::ProjectRow& project,
                                const AiTaskContext& task, const std::vector<std::string>& locales,
                                const OptimizerDoc& start) {
    Engine& engine = ctx.engine();
    const OptimizerDoc doc = VQ_TRY(load_optimizer_doc(engine, project.id));
    for (const LocaleDraft& draft : doc.state.locales) {
        const bool reviewed =
            std::any_of(locales.begin(), locales.end(),
                        [&](const std::string& l) { return iequals_ascii(l, draft.locale); });
        if (!reviewed) continue;
        const auto earlier = std::find_if(
            start.state.locales.begin(), start.state.locales.end(),
            [&](const LocaleDraft& d) { return iequals_ascii(d.locale, draft.locale); });
        const std::size_t before_count =
            earlier == start.state.locales.end() ? 0 : field_chars(earlier->listing.keywords);
        if (field_chars(draft.listing.keywords) >= before_count) continue;
        const std::vector<std::string> removed =
            review_removed_words(doc.state.review.changes, draft.locale);
        const rules::MarketInfo* market = rules::market_for_locale(project.store, draft.locale);
        if (field_chars(draft.listing.keywords) >= kTopUpThreshold ||
            project.store == Store::google || market == nullptr) {
            continue;
        }
        const LocalizeSource source = VQ_TRY(localize_source(engine, project.id));
        const ai::PromptContext context = VQ_TRY(load_project_listings(engine, project));
        const ai::MarketSearch search = ai::market_search_language(*market);
        std::vector<std::pair<std::string, std::string>> winners;
        for (const auto& group : draft.candidates) {
            for (const auto& candidate : group.options) {
                if (candidate.picked) winners.emplace_back(group.keyword, candidate.phrase);
            }
        }
        const LocaleInputs inputs = VQ_TRY(gather_locale_inputs(
            engine, ctx, project, source, draft.locale, market->country,
            candidate_phrases_by_volume(draft.candidates), context.avoid, true));
        const ai::NameFieldTexts texts = ai::name_field_texts(draft.listing);
        const ai::LocalizeWriteInput write{source.locale,     draft.locale, search.country,
                                           search.language,   source.texts, winners,
                                           source.brand_terms};
        const KeywordTopUp topped = VQ_TRY(top_up_keyword_field(
            draft.listing, task, context, write, texts, inputs, removed, job_ai_options(ctx)));
        if (topped.added.empty()) continue;
        std::string note = "Added to fill the keyword field: ";
        for (std::size_t i = 0; i < topped.added.size(); ++i) {
            if (i > 0) note += ", ";
            note += topped.added[i];
        }
        note += '.';
        const std::optional<std::string> before = draft.listing.keywords;
        VQ_TRY(update_optimizer_doc(engine, project.id, [&](OptimizerDoc& current) -> ApiStatus {
            const auto target =
                std::find_if(current.state.locales.begin(), current.state.locales.end(),
                             [&](const LocaleDraft& d) {
                                 return d.locale == draft.locale && d.listing.keywords == before;
                             });
            if (target == current.state.locales.end()) return {};
            target->listing.keywords = topped.listing.keywords;
            append_draft_note(current.state.locales, draft.locale, note);
            return {};
        }));
    }
    return {};
}

}  // namespace vorlaquin::engine
