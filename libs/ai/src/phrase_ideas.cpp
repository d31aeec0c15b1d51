#include "vorlaquin/ai/phrase_ideas.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/answers.hpp"
#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/rules/action_key.hpp"

namespace vorlaquin::ai {
namespace {

Result<std::string, std::string> idea_text(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) return unexpected(std::string("missing field `") + key + "`");
    if (!it->is_string()) {
        return unexpected(std::string("invalid type for `") + key + "`: " + it->type_name() +
                          ", expected a string");
    }
    return it->get<std::string>();
}

Result<PhraseIdea, std::string> parse_phrase_idea(const nlohmann::json& value) {
    if (value.is_object()) {
        PhraseIdea idea;
        idea.phrase = VQ_TRY(idea_text(value, "phrase"));
        idea.reason = VQ_TRY(idea_text(value, "reason"));
        return idea;
    }
    if (value.is_array()) {
        if (value.size() != 2) {
            return unexpected("invalid length " + std::to_string(value.size()) +
                              ", expected struct PhraseIdea with 2 elements");
        }
        if (!value[0].is_string() || !value[1].is_string()) {
            return unexpected(std::string("invalid type: expected a string"));
        }
        return PhraseIdea{value[0].get<std::string>(), value[1].get<std::string>()};
    }
    return unexpected(std::string("invalid type: ") + value.type_name() +
                      ", expected struct PhraseIdea");
}

}  // namespace

Result<std::vector<PhraseIdea>, std::string> parse_phrase_ideas(const nlohmann::json& value) {
    if (!value.is_array()) {
        return unexpected(std::string("invalid type: ") + value.type_name() + ", expected a sequence");
    }
    std::vector<PhraseIdea> ideas;
    ideas.reserve(value.size());
    for (const auto& element : value) ideas.push_back(VQ_TRY(parse_phrase_idea(element)));
    return ideas;
}

Result<std::vector<PhraseIdea>, std::string> decode_scout_answer(const nlohmann::json& value) {
    if (value.is_object()) {
        const auto it = value.find("phrases");
        if (it == value.end()) return unexpected(std::string("missing field `phrases`"));
        return parse_phrase_ideas(*it);
    }
    if (value.is_array()) {
        if (value.size() != 1) {
            return unexpected("invalid length " + std::to_string(value.size()) +
                              ", expected struct ScoutWire with 1 element");
        }
        return parse_phrase_ideas(value[0]);
    }
    return unexpected(std::string("invalid type: ") + value.type_name() +
                      ", expected struct ScoutWire");
}

ProblemList already_measured_problems(const std::vector<PhraseIdea>& ideas,
                                      const std::vector<std::string>& measured) {
    ProblemList problems;
    for (const PhraseIdea& idea : ideas) {
        const std::string normal = rules::normalize_phrase(idea.phrase);
        if (std::find(measured.begin(), measured.end(), normal) != measured.end()) {
            problems.push_back("\"" + idea.phrase + "\" was already measured");
        }
    }
    return problems;
}

Result<ScoutCheck, AiError> check_scout_answer(AiProviderId provider,
                                               const std::vector<std::string>& measured,
                                               const nlohmann::json& answer) {
    auto ideas = decode_scout_answer(answer);
    if (!ideas) {
        return unexpected(AiError{redact("decode: " + ideas.error(), kDetailChars), false,
                                  AiErrorKind::invalid_output, provider});
    }
    std::vector<std::string> phrases;
    for (const PhraseIdea& idea : *ideas) phrases.push_back(idea.phrase);
    ScoutCheck check{std::move(*ideas), check_phrase_list(phrases)};
    for (auto& problem : already_measured_problems(check.ideas, measured)) {
        check.problems.push_back(std::move(problem));
    }
    return check;
}

}  // namespace vorlaquin::ai
