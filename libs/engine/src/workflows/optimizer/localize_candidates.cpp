#include "vorlaquin/engine/optimizer/localize_candidates.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/answers.hpp"
#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/ai/schemas.hpp"
#include "vorlaquin/rules/action_key.hpp"

namespace vorlaquin::engine {
namespace {

Result<std::string, std::string> candidate_text(const nlohmann::json& value, const char* what) {
    if (!value.is_string()) return unexpected(std::string("invalid type for `") + what + "`: expected a string");
    return value.get<std::string>();
}

Result<std::vector<std::string>, std::string> candidate_list(const nlohmann::json& value) {
    if (!value.is_array()) return unexpected(std::string("invalid type for `candidates`: expected a sequence"));
    std::vector<std::string> out;
    for (const auto& item : value) out.push_back(VQ_TRY(candidate_text(item, "candidates")));
    return out;
}

Result<CandidateSet, std::string> decode_set(const nlohmann::json& value) {
    if (value.is_object()) {
        const auto source = value.find("source");
        if (source == value.end()) return unexpected(std::string("missing field `source`"));
        const auto candidates = value.find("candidates");
        if (candidates == value.end()) return unexpected(std::string("missing field `candidates`"));
        return CandidateSet{VQ_TRY(candidate_text(*source, "source")), VQ_TRY(candidate_list(*candidates))};
    }
    if (value.is_array() && value.size() == 2) {
        return CandidateSet{VQ_TRY(candidate_text(value[0], "source")), VQ_TRY(candidate_list(value[1]))};
    }
    return unexpected(std::string("invalid type: expected struct CandidateSet with 2 elements"));
}

Result<std::vector<CandidateSet>, std::string> decode_sets(const nlohmann::json& value) {
    const nlohmann::json* list = nullptr;
    if (value.is_object()) {
        const auto it = value.find("sets");
        if (it == value.end()) return unexpected(std::string("missing field `sets`"));
        list = &*it;
    } else if (value.is_array()) {
        if (value.size() != 1) {
            return unexpected("invalid length " + std::to_string(value.size()) +
                              ", expected struct CandidatesWire with 1 element");
        }
        list = &value[0];
    } else {
        return unexpected(std::string("invalid type: expected struct CandidatesWire"));
    }
    if (!list->is_array()) return unexpected(std::string("invalid type for `sets`: expected a sequence"));
    std::vector<CandidateSet> sets;
    for (const auto& element : *list) sets.push_back(VQ_TRY(decode_set(element)));
    return sets;
}

}  // namespace

nlohmann::json candidates_answer_schema() {
    const nlohmann::json set = ai::schema_object(
        {{"source", ai::schema_string()},
         {"candidates", ai::schema_array(ai::schema_string_max(60), 2, 3)}});
    return ai::schema_object({{"sets", ai::schema_array(set, 1, 4)}});
}

std::vector<std::string> candidate_set_problems(const std::vector<std::string>& core_phrases,
                                                const std::vector<CandidateSet>& sets) {
    std::vector<std::string> problems;
    for (const auto& core : core_phrases) {
        const std::string normal = rules::normalize_phrase(core);
        const bool answered = std::any_of(sets.begin(), sets.end(), [&](const CandidateSet& set) {
            return rules::normalize_phrase(set.source) == normal;
        });
        if (!answered) problems.push_back("no candidate set for core phrase \"" + core + "\"");
    }
    for (const auto& set : sets) {
        std::vector<std::string> normal;
        for (const auto& c : set.candidates) normal.push_back(rules::normalize_phrase(c));
        std::sort(normal.begin(), normal.end());
        if (std::unique(normal.begin(), normal.end()) != normal.end()) {
            problems.push_back("candidates for \"" + set.source + "\" repeat each other");
        }
    }
    return problems;
}

Result<CheckedCandidates, ai::AiError> decode_candidates_answer(
    ai::AiProviderId provider, const std::vector<std::string>& core_phrases,
    const nlohmann::json& answer) {
    auto sets = decode_sets(answer);
    if (!sets) {
        return unexpected(ai::AiError{ai::redact("decode: " + sets.error(), ai::kDetailChars), false,
                                      ai::AiErrorKind::invalid_output, provider});
    }
    CheckedCandidates checked{std::move(*sets), {}};
    checked.problems = candidate_set_problems(core_phrases, checked.sets);
    return checked;
}

std::optional<std::string> locale_failure_summary(const std::vector<LocaleFailure>& failures,
                                                  std::size_t total) {
    if (failures.empty()) return std::nullopt;
    std::string items;
    for (const auto& failure : failures) {
        if (!items.empty()) items += "; ";
        items += failure.locale + " (" + failure.reason + ")";
    }
    return std::to_string(failures.size()) + " of " + std::to_string(total) +
           " languages could not be written: " + items;
}

}  // namespace vorlaquin::engine
