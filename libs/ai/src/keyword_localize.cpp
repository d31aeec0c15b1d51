#include "vorlaquin/ai/keyword_localize.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/answers.hpp"
#include "vorlaquin/ai/task_call.hpp"
#include "vorlaquin/ai/task_prompts.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/rules/action_key.hpp"

namespace vorlaquin::ai {
namespace {

constexpr std::string_view kLocalizeTarget = "ai::tasks::localize_keywords";

Result<std::string, std::string> item_text(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) return unexpected(std::string("missing field `") + key + "`");
    if (!it->is_string()) {
        return unexpected(std::string("invalid type for `") + key + "`: expected a string");
    }
    return it->get<std::string>();
}

Result<LocalizeWireItem, std::string> decode_localize_item(const nlohmann::json& value) {
    if (value.is_object()) {
        LocalizeWireItem item;
        item.keyword = VQ_TRY(item_text(value, "keyword"));
        item.country = VQ_TRY(item_text(value, "country"));
        item.phrase = VQ_TRY(item_text(value, "phrase"));
        return item;
    }
    if (value.is_array() && value.size() == 3 && value[0].is_string() && value[1].is_string() &&
        value[2].is_string()) {
        return LocalizeWireItem{value[0].get<std::string>(), value[1].get<std::string>(),
                                value[2].get<std::string>()};
    }
    return unexpected(std::string("invalid item: expected struct LocalizeWireItem with 3 elements"));
}

// Failures of this batch alone: the other batches of the run go on.
bool batch_local(AiErrorKind kind) {
    switch (kind) {
        case AiErrorKind::timeout:
        case AiErrorKind::invalid_output:
        case AiErrorKind::empty_answer:
        case AiErrorKind::model_unavailable:
        case AiErrorKind::cli_outdated:
        case AiErrorKind::provider_error:
            return true;
        default:
            return false;
    }
}

std::string error_text(const AiError& error) {
    return std::string(ai_error_kind_name(error.kind)) + ": " + error.detail;
}

}  // namespace

Result<std::vector<LocalizeWireItem>, std::string> decode_localize_items(
    const nlohmann::json& value) {
    const nlohmann::json* list = nullptr;
    if (value.is_object()) {
        const auto it = value.find("items");
        if (it == value.end()) return unexpected(std::string("missing field `items`"));
        list = &*it;
    } else if (value.is_array()) {
        if (value.size() != 1) {
            return unexpected("invalid length " + std::to_string(value.size()) +
                              ", expected struct LocalizeWire with 1 element");
        }
        list = &value[0];
    } else {
        return unexpected(std::string("invalid type: expected struct LocalizeWire"));
    }
    if (!list->is_array()) return unexpected(std::string("invalid type for `items`: expected a sequence"));
    std::vector<LocalizeWireItem> items;
    for (const auto& element : *list) items.push_back(VQ_TRY(decode_localize_item(element)));
    return items;
}

ProblemList localize_answer_problems(const KeywordLocalizeBatch& batch,
                                     const std::vector<LocalizeWireItem>& items) {
    ProblemList problems;
    for (const std::string& phrase : batch.phrases) {
        for (const MarketSearch& market : batch.markets) {
            if (!find_localized_item(items, phrase, market.country)) {
                problems.push_back("missing a phrase for keyword \"" + phrase + "\" in market \"" +
                                   market.country + "\"");
            }
        }
    }
    return problems;
}

Result<LocalizeBatchResult, AiError> request_keyword_localization(
    const LocalizeTask& task, const KeywordLocalizeBatch& batch) {
    TaskRequestParts parts = build_localize_keywords_request(task.prompts, task.context, batch);
    const AiRequest request =
        new_ai_request(task.options, parts.task_label, std::move(parts.system_prompt),
                       std::move(parts.user_prompt), std::move(parts.schema));
    const AnswerReader<std::vector<LocalizeWireItem>> reader{
        decode_localize_items,
        [&](const std::vector<LocalizeWireItem>& items) {
            return localize_answer_problems(batch, items);
        }};
    std::optional<DomainOutcome<std::vector<LocalizeWireItem>>> outcome;
    VQ_TRY(run_ai_attempts(task.client, task.pool, task.options, [&](const AiProvider& provider) {
        auto got = ask_domain_outcome(provider, request, task.options.cancel, reader);
        if (!got) return Result<void, AiError>(unexpected(std::move(got).error()));
        outcome = std::move(*got);
        return Result<void, AiError>();
    }));

    if (!outcome->problems.empty()) {
        log_event(LogLevel::warn, kLocalizeTarget, "localize answer incomplete after repair",
                  {{"markets", join_upper(batch.markets)},
                   {"missing", std::to_string(outcome->problems.size())}});
    }
    const auto provider = current_provider(task.client);
    const std::string reason =
        std::string(provider_display_name(provider ? std::optional(provider->id()) : std::nullopt)) +
        " left them out of its answer, even after asking it to fix it.";
    LocalizeBatchResult result;
    for (const std::string& phrase : batch.phrases) {
        for (const MarketSearch& market : batch.markets) {
            if (auto item = find_localized_item(outcome->answer, phrase, market.country)) {
                result.rows.push_back({phrase, market.country, rules::normalize_phrase(item->phrase)});
            } else {
                result.failures.push_back({phrase, market.country, reason});
            }
        }
    }
    return result;
}

std::vector<KeywordLocalizeBatch> split_localize_batch(const KeywordLocalizeBatch& batch) {
    const auto cut = [](const auto& list) {
        const auto middle = list.begin() + static_cast<std::ptrdiff_t>(list.size() / 2);
        return std::pair{std::decay_t<decltype(list)>(list.begin(), middle),
                         std::decay_t<decltype(list)>(middle, list.end())};
    };
    if (batch.markets.size() >= 2) {
        auto [first, second] = cut(batch.markets);
        return {{batch.phrases, std::move(first)}, {batch.phrases, std::move(second)}};
    }
    if (batch.phrases.size() >= 2) {
        auto [first, second] = cut(batch.phrases);
        return {{std::move(first), batch.markets}, {std::move(second), batch.markets}};
    }
    return {batch};
}

Result<LocalizeBatchResult, AiError> localize_keywords_batch_with(const KeywordLocalizeBatch& batch,
                                                                  std::stop_token cancel,
                                                                  const LocalizeRequest& request) {
    auto whole = request(batch);
    if (whole) return whole;
    const AiError& error = whole.error();
    if (!batch_local(error.kind)) return whole;
    if (error.kind != AiErrorKind::timeout) {
        log_event(LogLevel::warn, kLocalizeTarget, "localize request failed",
                  {{"markets", join_upper(batch.markets)}, {"error", error_text(error)}});
        return fail_localize_batch(batch.phrases, batch.markets, error);
    }
    log_event(LogLevel::warn, kLocalizeTarget, "localize request timed out, retrying in halves",
              {{"markets", join_upper(batch.markets)},
               {"pairs", std::to_string(batch.markets.size() * batch.phrases.size())}});
    LocalizeBatchResult joined;
    for (const KeywordLocalizeBatch& half : split_localize_batch(batch)) {
        if (cancel.stop_requested()) {
            return unexpected(AiError{"cancelled", false, AiErrorKind::cancelled, std::nullopt});
        }
        auto got = request(half);
        if (!got) {
            if (!batch_local(got.error().kind)) return unexpected(std::move(got).error());
            log_event(LogLevel::warn, kLocalizeTarget, "localize retry failed",
                      {{"markets", join_upper(half.markets)}, {"error", error_text(got.error())}});
            got = fail_localize_batch(half.phrases, half.markets, got.error());
        }
        joined = merge_localize_halves(std::move(joined), std::move(*got));
    }
    return joined;
}

Result<LocalizeBatchResult, AiError> localize_keywords_batch(const LocalizeTask& task,
                                                             const KeywordLocalizeBatch& batch) {
    return localize_keywords_batch_with(
        batch, task.options.cancel,
        [&](const KeywordLocalizeBatch& part) { return request_keyword_localization(task, part); });
}

}  // namespace vorlaquin::ai
