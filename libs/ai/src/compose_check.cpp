#include "vorlaquin/ai/compose_check.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/schemas.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/rules/action_key.hpp"

namespace vorlaquin::ai {
namespace {

std::string figure_or_unknown(const std::optional<std::uint8_t>& value) {
    return value ? std::to_string(*value) : std::string("?");
}

std::string option_key(Store store, const NameFieldTexts& draft) {
    std::string key = rules::normalize_phrase(draft.title);
    if (store == Store::google) {
        key += "|" + rules::normalize_phrase(draft.short_description);
    } else {
        key += "|" + rules::normalize_phrase(draft.subtitle);
        key += "|" + rules::normalize_phrase(draft.keywords);
    }
    return key;
}

std::string string_member(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

}  // namespace

std::string format_phrase_metrics(const std::vector<PhraseMetric>& metrics) {
    std::vector<std::string> lines;
    lines.reserve(metrics.size());
    for (const PhraseMetric& metric : metrics) {
        std::string line = metric.phrase + " | volume " + figure_or_unknown(metric.volume) +
                           " | difficulty " + figure_or_unknown(metric.difficulty);
        if (metric.popularity) line += ", popularity " + std::to_string(*metric.popularity);
        line += " | rank " + (metric.rank ? std::to_string(*metric.rank) : std::string("unranked"));
        lines.push_back(std::move(line));
    }
    return bullet_list(lines);
}

std::size_t compose_wanted_count(std::optional<std::size_t> wanted) {
    return wanted ? std::min<std::size_t>(*wanted, 5) : 3;
}

nlohmann::json compose_answer_schema(Store store, std::size_t wanted) {
    const nlohmann::json option = schema_object(
        {{"draft", listing_draft_schema(store)},
         {"target_phrases", schema_array(schema_string_max(60), 1, 20)},
         {"summary", schema_string()}});
    return schema_object(
        {{"options", schema_array(option, wanted, wanted)},
         {"recommended",
          schema_integer(0, static_cast<std::int64_t>(wanted == 0 ? 0 : wanted - 1))},
         {"rationale", schema_string()}});
}

ComposeAnswer parse_compose_answer(const nlohmann::json& value) {
    ComposeAnswer answer;
    if (!value.is_object()) return answer;
    if (auto it = value.find("options"); it != value.end() && it->is_array()) {
        for (const nlohmann::json& item : *it) {
            if (!item.is_object()) continue;
            ComposeOption option;
            if (auto draft = item.find("draft"); draft != item.end() && draft->is_object()) {
                option.draft = {string_member(*draft, "title"), string_member(*draft, "subtitle"),
                                string_member(*draft, "keywords"),
                                string_member(*draft, "short_description")};
            }
            if (auto phrases = item.find("target_phrases");
                phrases != item.end() && phrases->is_array()) {
                for (const nlohmann::json& phrase : *phrases) {
                    if (phrase.is_string()) option.target_phrases.push_back(phrase.get<std::string>());
                }
            }
            option.summary = string_member(item, "summary");
            answer.options.push_back(std::move(option));
        }
    }
    if (auto it = value.find("recommended"); it != value.end() && it->is_number_integer()) {
        answer.recommended = it->get<std::int64_t>();
    }
    answer.rationale = string_member(value, "rationale");
    return answer;
}

std::vector<std::string> check_compose_options(Store store, const ComposeAnswer& answer,
                                               std::size_t expected_count,
                                               const std::vector<std::string>& brand_terms,
                                               const ComposeOptionCheck& per_option_check) {
    std::vector<std::string> problems;
    const std::size_t n = answer.options.size();
    if (n != expected_count) {
        problems.push_back("expected exactly " + std::to_string(expected_count) + " options, got " +
                           std::to_string(n));
    }
    // A negative index points to no option either.
    if (answer.recommended < 0 || static_cast<std::size_t>(answer.recommended) >= n) {
        problems.push_back("recommended index " + std::to_string(answer.recommended) +
                           " does not point to an option");
    }
    if (n == 0) return problems;

    std::vector<std::string> brands_lower;
    for (const std::string& brand : brand_terms) brands_lower.push_back(unicode_lower(brand));
    for (std::size_t i = 0; i < n; ++i) {
        const ComposeOption& option = answer.options[i];
        const std::string prefix = "option " + std::to_string(i + 1) + ": ";
        if (per_option_check) {
            for (const std::string& problem : per_option_check(store, option)) {
                problems.push_back(prefix + problem);
            }
        }
        const std::string title = unicode_lower(option.draft.title);
        for (std::size_t b = 0; b < brand_terms.size(); ++b) {
            if (title.find(brands_lower[b]) == std::string::npos) {
                problems.push_back(prefix + "title must keep the brand \"" + brand_terms[b] + "\"");
            }
        }
    }
    std::vector<std::string> keys;
    for (std::size_t j = 0; j < n; ++j) {
        std::string key = option_key(store, answer.options[j].draft);
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
            problems.push_back("option " + std::to_string(j + 1) +
                               " is identical to an earlier option");
        }
        keys.push_back(std::move(key));
    }
    return problems;
}

}  // namespace vorlaquin::ai
