#include "vorlaquin/ai/compose_options.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/structured.hpp"
#include "vorlaquin/ai/task_call.hpp"
#include "vorlaquin/base/log.hpp"

namespace vorlaquin::ai {
namespace {

constexpr std::string_view kOptimizerTaskTarget = "ai::tasks::optimizer";

std::string joined_problems(const ProblemList& problems) {
    std::string out;
    for (const std::string& problem : problems) out += (out.empty() ? "" : "; ") + problem;
    return out;
}

}  // namespace

std::string compose_field_names(Store store) {
    return store == Store::google ? "title, short_description" : "title, subtitle, keywords";
}

std::string compose_prompt(const PromptPack& pack, Store store, const ComposeInput& input,
                           std::size_t wanted) {
    std::string country = input.country;
    std::transform(country.begin(), country.end(), country.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::string brand;
    for (const std::string& term : input.brand_terms) brand += (brand.empty() ? "" : ", ") + term;
    const PromptVars vars{
        {"locale", input.locale},
        {"country", country},
        {"listing", wrap_data_block("current_listing", describe_name_fields(input.current, store))},
        {"metrics", wrap_data_block("phrase_metrics", format_phrase_metrics(input.phrase_metrics))},
        {"brand", brand.empty() ? std::string("(none)") : brand},
        {"wanted", std::to_string(wanted)},
        {"fields", compose_field_names(store)},
    };
    return render_prompt(pack, "optimizer.compose.prompt", vars);
}

ComposeResult keep_valid_options(Store store, const ComposeResult& answer,
                                 const std::vector<std::string>& brand_terms,
                                 const ComposeOptionCheck& per_option_check) {
    ComposeResult kept;
    kept.rationale = answer.rationale;
    kept.recommended = 0;
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < answer.options.size(); ++i) {
        const ComposeOption& option = answer.options[i];
        ComposeAnswer alone;
        alone.options = {option};
        if (!check_compose_options(store, alone, 1, brand_terms, per_option_check).empty()) continue;
        std::string key = compose_option_key(store, option.draft);
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
        keys.push_back(std::move(key));
        if (answer.recommended >= 0 && static_cast<std::size_t>(answer.recommended) == i) {
            kept.recommended = static_cast<std::int64_t>(kept.options.size());
        }
        kept.options.push_back(option);
        kept.kept.push_back(i);
    }
    return kept;
}

Result<ComposeResult, AiError> compose_options(AiClient& client, AiPool& pool,
                                               const PromptPack& pack,
                                               const PromptContext& context,
                                               const ComposeInput& input,
                                               const AiCallOptions& options,
                                               const ComposeOptionCheck& per_option_check) {
    const Store store = context.store;
    const std::size_t wanted =
        compose_wanted_count(input.wanted == 0 ? std::nullopt : std::optional(input.wanted));
    const SystemPrompt system = build_system_prompt(pack, context, "optimizer.compose.role");
    const AiRequest request =
        new_ai_request(options, system.task_label, system.text,
                       compose_prompt(pack, store, input, wanted), compose_answer_schema(store, wanted));
    const std::vector<std::string> brand_terms = input.brand_terms;

    AnswerReader<ComposeResult> reader;
    reader.decode = [](const nlohmann::json& value) { return decode_compose_answer(value); };
    reader.check = [&](const ComposeResult& answer) {
        return check_compose_options(store, answer, wanted, brand_terms, per_option_check);
    };
    std::optional<DomainOutcome<ComposeResult>> outcome;
    auto done = run_ai_attempts(client, pool, options, [&](const AiProvider& provider) {
        auto got = ask_domain_outcome(provider, request, options.cancel, reader);
        if (!got) return Result<void, AiError>(unexpected(std::move(got).error()));
        outcome = std::move(*got);
        return Result<void, AiError>();
    });
    if (!done) return unexpected(std::move(done).error());
    if (outcome->problems.empty()) return std::move(outcome->answer);

    ComposeResult kept = keep_valid_options(store, outcome->answer, brand_terms, per_option_check);
    if (kept.options.empty()) {
        return unexpected(unusable_answer_error(current_provider(client)->id(), outcome->problems));
    }
    log_event(LogLevel::info, kOptimizerTaskTarget, "compose kept the valid options",
              {{"kept", std::to_string(kept.options.size())},
               {"wanted", std::to_string(wanted)},
               {"problems", joined_problems(outcome->problems)}});
    return kept;
}

}  // namespace vorlaquin::ai
