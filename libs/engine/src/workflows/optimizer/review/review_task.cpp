#include "vorlaquin/engine/optimizer/review/review_task.hpp"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/schemas.hpp"
#include "vorlaquin/ai/structured.hpp"
#include "vorlaquin/ai/task_call.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/ai/ai_tasks.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/optimizer/field_edits.hpp"
#include "vorlaquin/rules/store_locales.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::engine {

namespace {

using rules::ListingField;

constexpr std::string_view kReviewTarget = "ai::tasks::review";

constexpr std::array<FindingKind, 8> kNameKinds = {
    FindingKind::wrong_meaning, FindingKind::dropped_topic, FindingKind::doubled_word,
    FindingKind::wrong_variant, FindingKind::wrong_script,  FindingKind::stray_english,
    FindingKind::over_limit,    FindingKind::phrasing};
constexpr std::array<FindingKind, 8> kRiskKinds = {
    FindingKind::vulgar,          FindingKind::third_party_brand,
    FindingKind::medical_claim,   FindingKind::price_words,
    FindingKind::missing_feature, FindingKind::wrong_script,
    FindingKind::changed_link,    FindingKind::other};
constexpr std::array<ListingField, 4> kSearchFields = {ListingField::title, ListingField::subtitle,
                                                       ListingField::keywords,
                                                       ListingField::short_description};

bool has_visible_text(std::string_view text) {
    return !trim_unicode(text).empty();
}

std::string join_lines(const std::vector<std::string>& texts) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += '\n';
        out += texts[i];
    }
    return out;
}

std::vector<MaterialBlock> review_blocks(const std::vector<FieldText>& texts) {
    std::vector<MaterialBlock> blocks;
    for (const FieldText& text : texts) {
        auto block = std::find_if(blocks.begin(), blocks.end(),
                                  [&](const MaterialBlock& b) { return b.locale == text.locale; });
        if (block == blocks.end())
            block = blocks.insert(blocks.end(), MaterialBlock{text.locale, {}, {}});
        block->entries.push_back({text.field, text.text, rules::field_limit(text.field)});
    }
    return blocks;
}

// The searches whose words the shown name fields carry and the locale's other fields do not.
std::vector<std::string> keep_searches(const ReviewTaskContext& context,
                                       const MaterialBlock& block) {
    const auto found = context.searches.find(ascii_lower(block.locale));
    if (found == context.searches.end()) return {};
    std::vector<std::string> own;
    for (const MaterialEntry& entry : block.entries) own.push_back(entry.text);
    std::vector<std::string> other;
    for (const ListingField field : kSearchFields) {
        const bool shown = std::any_of(block.entries.begin(), block.entries.end(),
                                       [&](const MaterialEntry& e) { return e.field == field; });
        if (shown || context.doc == nullptr) continue;
        if (auto text = field_text_for_locale(*context.doc, block.locale, field)) {
            other.push_back(std::move(*text));
        }
    }
    const std::string own_text = join_lines(own);
    const std::string other_text = join_lines(other);
    std::vector<std::string> candidates = found->second.winning;
    candidates.insert(candidates.end(), found->second.ranked.begin(), found->second.ranked.end());
    std::vector<std::string> keep;
    for (const auto& candidate : candidates) {
        if (!lost_search_words(own_text, other_text, {candidate}).empty())
            keep.push_back(candidate);
    }
    return keep;
}

nlohmann::json review_schema(ReviewPart part) {
    std::vector<std::string> fields;
    for (const auto name : rules::kListingFieldWireNames) fields.emplace_back(name);
    std::vector<std::string> kinds;
    for (const FindingKind kind : part == ReviewPart::names ? kNameKinds : kRiskKinds) {
        kinds.emplace_back(kFindingKindNames[static_cast<std::size_t>(kind)]);
    }
    const nlohmann::json finding = ai::schema_object({
        {"locale", ai::schema_string()},
        {"field", ai::schema_enum(fields)},
        {"severity", ai::schema_enum({"must", "nice"})},
        {"kind", ai::schema_enum(kinds)},
        {"problem", ai::schema_string()},
        {"quote", ai::schema_string()},
        {"fix", ai::schema_string()},
    });
    return ai::schema_object({{"findings", ai::schema_array(finding)}});
}

std::string review_user_prompt(const ReviewTaskContext& context, ReviewPart part,
                               std::span<const MaterialBlock> batch) {
    const ai::PromptPack& pack = *context.task.prompts;
    const bool names = part == ReviewPart::names;
    const ReviewMaterial& material = context.material;
    std::string languages;
    for (const MaterialBlock& block : batch) {
        if (!languages.empty()) languages += "\n\n";
        languages += render_review_block(block);
    }
    const std::string key = ai::pick_store_variant(
        pack, names ? "review.names.prompt" : "review.risks.prompt", context.app.store);
    std::string prompt = ai::render_prompt(
        pack, key,
        {{"main", ai::wrap_data_block("main_listing", render_review_block(material.main))},
         {"core", ai::wrap_data_block("core_phrases", ai::bullet_list(material.core_phrases))},
         {"brand", ai::wrap_data_block("brand_terms", ai::bullet_list(material.brand_terms))},
         {"links", ai::wrap_data_block("allowed_links", ai::bullet_list(material.allowed_links))},
         {"languages", ai::wrap_data_block("languages", languages)}});
    if (names) {
        const bool keeps = std::any_of(batch.begin(), batch.end(),
                                       [](const MaterialBlock& b) { return !b.keep.empty(); });
        const auto keep = pack.find("review.names.keep");
        if (keeps && keep != pack.end()) prompt += "\n\n" + std::string(trim_unicode(keep->second));
    } else if (has_visible_text(material.facts) && pack.contains("review.risks.facts")) {
        const std::string facts =
            ai::render_prompt(pack, "review.risks.facts",
                              {{"facts", ai::wrap_data_block("live_listing", material.facts)}});
        prompt += "\n\n" + std::string(trim_unicode(facts));
    }
    return prompt;
}

bool batch_local_failure(ai::AiErrorKind kind) {
    using K = ai::AiErrorKind;
    return kind == K::timeout || kind == K::invalid_output || kind == K::empty_answer ||
           kind == K::model_unavailable || kind == K::cli_outdated || kind == K::provider_error;
}

bool searches_in_english_market(Store store, std::string_view locale) {
    const rules::MarketInfo* market = rules::market_for_locale(store, locale);
    return market != nullptr && market->englishSearch;
}

// Whether the part's filters keep a finding.
bool keep_finding(const ReviewTaskContext& context, const ReviewFinding& finding) {
    const Store store = context.app.store;
    if (finding.kind == FindingKind::wrong_script || finding.kind == FindingKind::stray_english) {
        if (finding.field == ListingField::keywords) return false;
        if (searches_in_english_market(store, finding.locale)) return false;
    }
    const bool long_text = finding.field == ListingField::description ||
                           finding.field == ListingField::promotional_text;
    const bool known_topic_kind = finding.kind == FindingKind::third_party_brand ||
                                  finding.kind == FindingKind::price_words ||
                                  finding.kind == FindingKind::missing_feature ||
                                  finding.kind == FindingKind::other;
    if (long_text && known_topic_kind) {
        if (!subscription_terms_in(store, finding.quote).empty()) return false;
        if (rules::phrase_tokens(finding.quote).size() >= 3) {
            const std::string quote = padded_tokens(finding.quote);
            if (context.topics.main.find(quote) != std::string::npos) return false;
            const auto local = context.topics.by_locale.find(ascii_lower(finding.locale));
            if (local != context.topics.by_locale.end() &&
                local->second.find(quote) != std::string::npos) {
                return false;
            }
        }
    }
    if (finding.kind == FindingKind::doubled_word) {
        const auto tokens = rules::phrase_tokens(finding.quote);
        if (!tokens.empty() && std::all_of(tokens.begin(), tokens.end(), [](const std::string& t) {
                return rules::is_generic_word(t);
            })) {
            return false;
        }
    }
    return true;
}

ReviewIssue finding_issue(const ReviewFinding& finding, ReviewPart part) {
    ReviewIssue issue;
    issue.locale = finding.locale;
    issue.problem = finding.problem;
    issue.severity = finding.severity;
    issue.dropped_topic = finding.kind == FindingKind::dropped_topic;
    issue.part = part;
    issue.field = finding.field;
    if (part == ReviewPart::names) {
        issue.source = ReviewSource::names;
        if (has_visible_text(finding.fix)) issue.edit = IssueRewrite{finding.fix};
    } else {
        issue.source = ReviewSource::risks;
        if (has_visible_text(finding.quote)) issue.edit = IssueReplace{finding.quote, finding.fix};
    }
    return issue;
}

}  // namespace

std::size_t review_batch_size(ReviewPart part) {
    switch (part) {
        case ReviewPart::names:
            return 40;
        case ReviewPart::keywords:
            return 25;
        case ReviewPart::copy:
            return 3;
    }
    return 3;
}

std::string_view review_part_label(ReviewPart part) {
    switch (part) {
        case ReviewPart::names:
            return "Reviewing names";
        case ReviewPart::keywords:
            return "Scanning keyword fields";
        case ReviewPart::copy:
            return "Scanning copy";
    }
    return "Reviewing";
}

ApiResult<ReviewAiResult> review_part_with_ai(const ReviewTaskContext& context,
                                              const std::vector<FieldText>& texts, ReviewPart part,
                                              std::string_view run_time,
                                              const ReviewProgress& progress) {
    ReviewAiResult result;
    result.run.part = part;
    result.run.at = std::string(run_time);
    std::vector<MaterialBlock> blocks = review_blocks(texts);
    result.run.locales =
        static_cast<std::uint32_t>(std::min<std::size_t>(blocks.size(), UINT32_MAX));
    if (blocks.empty()) return result;
    if (part == ReviewPart::names) {
        for (MaterialBlock& block : blocks) block.keep = keep_searches(context, block);
    }

    const ai::PromptPack& pack = *context.task.prompts;
    const ai::SystemPrompt system = ai::build_system_prompt(
        pack, context.app, part == ReviewPart::names ? "review.names.role" : "review.risks.role");
    const nlohmann::json schema = review_schema(part);
    std::vector<ReviewFinding> findings;
    const std::size_t size = review_batch_size(part);
    const auto total = static_cast<std::uint32_t>(blocks.size());
    for (std::size_t start = 0; start < blocks.size(); start += size) {
        const std::span<const MaterialBlock> batch(blocks.data() + start,
                                                   std::min(size, blocks.size() - start));
        if (progress) progress(static_cast<std::uint32_t>(start), total);
        const ai::AiRequest request =
            ai::new_ai_request(context.options, system.task_label, system.text,
                               review_user_prompt(context, part, batch), schema);
        const ai::AnswerReader<std::vector<ReviewFinding>> reader{
            decode_review_findings, [&](const std::vector<ReviewFinding>& answer) {
                return review_material_problems(answer, batch);
            }};
        std::vector<ReviewFinding> answer;
        auto done =
            ai::run_ai_attempts(*context.task.client, *context.task.pool, context.options,
                                [&](const ai::AiProvider& provider) -> Result<void, ai::AiError> {
                                    auto outcome = ai::ask_domain_outcome(
                                        provider, request, context.options.cancel, reader);
                                    if (!outcome) return unexpected(std::move(outcome).error());
                                    answer = std::move(outcome->answer);
                                    return {};
                                });
        if (!done) {
            const ai::AiError& error = done.error();
            if (!batch_local_failure(error.kind)) return unexpected(ai_error_to_api(error));
            log_event(LogLevel::warn, kReviewTarget, "review batch failed",
                      {{"error", ai::ai_error_message(error)}});
            for (const MaterialBlock& block : batch) result.run.unfinished.push_back(block.locale);
            if (!result.run.error) result.run.error = ai::ai_error_message(error);
            continue;
        }
        for (ReviewFinding& finding : answer) {
            if (shown_in_blocks(batch, finding)) findings.push_back(std::move(finding));
        }
    }
    for (const ReviewFinding& finding : findings) {
        if (keep_finding(context, finding)) result.issues.push_back(finding_issue(finding, part));
    }
    return result;
}

ApiResult<std::vector<ReviewIssue>> recheck_with_ai(const ReviewTaskContext& context,
                                                    const std::vector<ReviewPart>& parts,
                                                    const std::vector<FieldText>& texts,
                                                    std::string_view run_time) {
    std::vector<ReviewIssue> issues;
    for (const ReviewPart part : parts) {
        std::vector<FieldText> own;
        for (const FieldText& text : texts) {
            if (text.part == part) own.push_back(text);
        }
        if (own.empty()) continue;
        auto result = VQ_TRY(review_part_with_ai(context, own, part, run_time, {}));
        for (auto& issue : result.issues) issues.push_back(std::move(issue));
    }
    return issues;
}

ReviewProgress review_progress(const JobContext& job, ReviewPart part, std::uint32_t step,
                               std::uint32_t steps) {
    return [job, part, step, steps](std::uint32_t done, std::uint32_t total) {
        const std::uint64_t inside = std::uint64_t{done} * 20 / std::max<std::uint32_t>(total, 1);
        const std::uint64_t units = std::uint64_t{step} * 20 + (inside > UINT32_MAX ? 0 : inside);
        const std::string message = std::string(review_part_label(part)) + " \u00b7 " +
                                    std::to_string(done) + " of " + std::to_string(total) +
                                    " languages";
        (void)set_job_progress(
            job, static_cast<std::uint32_t>(std::min<std::uint64_t>(units, UINT32_MAX)), steps * 20,
            message);
    };
}

}  // namespace vorlaquin::engine
