// Structured answers: every AI task asks for one JSON object that fits a JSON Schema. The reply's
// object is found (a structured value the provider already holds, the whole text, a fenced block,
// else the first brace group that parses), validated against the request's schema, and, when that
// fails, asked for once more with a repair request that lists the problems and shows the previous
// answer. A task may add its own check of the decoded answer (the domain check), with one repair
// round of its own.
//
// Nothing here retries beyond those rounds (`run_ai_task`, task_call.hpp, adds the task-level
// retry and pause). Errors of the provider call pass through unchanged; this layer adds only
// `invalid_output` and `empty_answer`, with the problems (redacted, 800 characters) as detail.
// Every operation blocks its thread for the provider calls it makes; no shared state. Callers
// that use the JSON values include <nlohmann/json.hpp>.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/ai/provider.hpp"

namespace vorlaquin::ai {

// Short texts, each naming one thing wrong with an answer.
using ProblemList = std::vector<std::string>;

// Schema problems listed per validation at most.
inline constexpr std::size_t kMaxSchemaProblems = 20;
// Characters of the previous answer that a repair request shows.
inline constexpr std::size_t kPreviousAnswerChars = 6000;

// The JSON value of a reply: its structured value when it has one (whatever its type); else, in
// the trimmed text, the whole text as an object, the first fenced block that is an object, or the
// first brace group (braces inside JSON strings do not count) that parses. Problems: "the reply was
// empty" or "the reply did not contain a JSON object".
Result<nlohmann::json, ProblemList> extract_answer_value(const AiAnswer& reply);

// The schema's complaints about `value`, at most 20, in the validator's order: "at {pointer}:
// {message}", or the message alone at the root. A schema that cannot be read gives
// "internal schema error: {error}".
ProblemList validate_answer(const nlohmann::json& value, const nlohmann::json& schema);

// The text a repair request shows as the previous answer: the structured value as compact JSON,
// else the answer text; its first 6000 characters.
std::string previous_answer_text(const AiAnswer& reply);

// The request again, its user prompt followed by the problems and the previous answer.
AiRequest build_repair_request(const AiRequest& request, std::string_view previous_answer,
                               const ProblemList& problems);

// A schema-valid answer of `provider` to `request`, asking for one repair at most.
Result<nlohmann::json, AiError> ask_structured(const AiProvider& provider, const AiRequest& request,
                                               std::stop_token cancel);

// The `invalid_output` error of an answer whose problems remain: problems joined with "; ".
AiError unusable_answer_error(AiProviderId provider, const ProblemList& problems);

// How a task reads its answer: `decode` turns the value into the task's type (its error text
// becomes "decode: {error}"); `check` lists the domain problems (empty function: none).
template <class T>
struct AnswerReader {
    std::function<Result<T, std::string>(const nlohmann::json&)> decode;
    std::function<ProblemList(const T&)> check;
};

// The decoded answer and the domain problems it still has.
template <class T>
struct DomainOutcome {
    T answer;
    ProblemList problems;
};

// The type-free rounds behind the domain forms: `read` decodes and checks the value of round 0
// (the first answer) or 1 (the repaired one). Gives the round whose answer stands and its problems.
struct DomainPick {
    std::size_t round = 0;
    ProblemList problems;
};
using RoundReader =
    std::function<Result<ProblemList, std::string>(const nlohmann::json& value, std::size_t round)>;
Result<DomainPick, AiError> ask_domain_rounds(const AiProvider& provider, const AiRequest& request,
                                              std::stop_token cancel, const RoundReader& read);

// A schema-valid, decoded answer with the domain problems that remain after one domain repair
// (when the repair itself is unusable, the first answer with its problems).
template <class T>
Result<DomainOutcome<T>, AiError> ask_domain_outcome(const AiProvider& provider,
                                                     const AiRequest& request,
                                                     std::stop_token cancel,
                                                     const AnswerReader<T>& reader) {
    std::optional<T> decoded[2];
    auto pick = ask_domain_rounds(
        provider, request, std::move(cancel),
        [&](const nlohmann::json& value, std::size_t round) -> Result<ProblemList, std::string> {
            auto answer = reader.decode(value);
            if (!answer) return unexpected(std::move(answer).error());
            decoded[round] = std::move(*answer);
            return reader.check ? reader.check(*decoded[round]) : ProblemList{};
        });
    if (!pick) return unexpected(std::move(pick).error());
    return DomainOutcome<T>{std::move(*decoded[pick->round]), std::move(pick->problems)};
}

// The decoded answer that passes the domain check, or `invalid_output` listing what remains.
template <class T>
Result<T, AiError> ask_with_domain_check(const AiProvider& provider, const AiRequest& request,
                                         std::stop_token cancel, const AnswerReader<T>& reader) {
    auto outcome = ask_domain_outcome(provider, request, std::move(cancel), reader);
    if (!outcome) return unexpected(std::move(outcome).error());
    if (!outcome->problems.empty()) {
        return unexpected(unusable_answer_error(provider.id(), outcome->problems));
    }
    return std::move(outcome->answer);
}

}  // namespace vorlaquin::ai
