#include "vorlaquin/ai/compose_check.hpp"

#include <algorithm>
#include <cstdint>
#include <span>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/listing_draft.hpp"
#include "vorlaquin/ai/schemas.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/rules/action_key.hpp"

namespace vorlaquin::ai {
namespace {

std::string figure_or_unknown(const std::optional<std::uint8_t>& value) {
    return value ? std::to_string(*value) : std::string("?");
}

std::string string_member(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

std::string invalid_type(const nlohmann::json& value, std::string_view key,
                         std::string_view expected) {
    return "invalid type for `" + std::string(key) + "`: " + value.type_name() + ", expected " +
           std::string(expected);
}

Result<std::string, std::string> decode_text(const nlohmann::json& value, std::string_view key) {
    if (!value.is_string()) return unexpected(invalid_type(value, key, "a string"));
    return value.get<std::string>();
}

Result<std::vector<std::string>, std::string> decode_texts(const nlohmann::json& value,
                                                           std::string_view key) {
    if (!value.is_array()) return unexpected(invalid_type(value, key, "a sequence"));
    std::vector<std::string> texts;
    for (const nlohmann::json& item : value) texts.push_back(VQ_TRY(decode_text(item, key)));
    return texts;
}

Result<std::uint64_t, std::string> decode_index(const nlohmann::json& value, std::string_view key) {
    if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
        return unexpected(invalid_type(value, key, "an unsigned integer"));
    }
    return value.get<std::uint64_t>();
}

// The members of a record given as an object (by name; a missing required one is an error) or as
// an array (in order; `required` of them at least, `names.size()` at most).
Result<std::vector<const nlohmann::json*>, std::string> record_members(
    const nlohmann::json& value, std::span<const std::string_view> names, std::size_t required,
    std::string_view record) {
    std::vector<const nlohmann::json*> members(names.size(), nullptr);
    if (value.is_object()) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto it = value.find(names[i]);
            if (it != value.end()) {
                members[i] = &*it;
            } else if (i < required) {
                return unexpected("missing field `" + std::string(names[i]) + "`");
            }
        }
        return members;
    }
    if (value.is_array()) {
        if (value.size() < required) {
            return unexpected("invalid length " + std::to_string(value.size()) + ", expected " +
                              std::string(record) + " with " + std::to_string(required) +
                              " elements");
        }
        if (value.size() > names.size()) {
            return unexpected("invalid length " + std::to_string(value.size()) +
                              ", expected fewer elements in array");
        }
        for (std::size_t i = 0; i < value.size(); ++i) members[i] = &value[i];
        return members;
    }
    return unexpected("invalid type: " + std::string(value.type_name()) + ", expected " +
                      std::string(record));
}

Result<ComposeOption, std::string> decode_compose_option(const nlohmann::json& value) {
    static constexpr std::string_view names[] = {"draft", "target_phrases", "summary"};
    const auto members = VQ_TRY(record_members(value, names, 3, "struct ListingOption"));
    ComposeOption option;
    option.draft = VQ_TRY(decode_listing_draft(*members[0]));
    option.target_phrases = VQ_TRY(decode_texts(*members[1], "target_phrases"));
    option.summary = VQ_TRY(decode_text(*members[2], "summary"));
    return option;
}

}  // namespace

std::string compose_option_key(Store store, const NameFieldTexts& draft) {
    std::string key = rules::normalize_phrase(draft.title);
    if (store == Store::google) {
        key += "|" + rules::normalize_phrase(draft.short_description);
    } else {
        key += "|" + rules::normalize_phrase(draft.subtitle);
        key += "|" + rules::normalize_phrase(draft.keywords);
    }
    return key;
}

Result<ComposeAnswer, std::string> decode_compose_answer(const nlohmann::json& value) {
    static constexpr std::string_view names[] = {"options", "recommended", "rationale", "kept"};
    const auto members = VQ_TRY(record_members(value, names, 3, "struct ComposeResult"));
    ComposeAnswer answer;
    if (!members[0]->is_array()) return unexpected(invalid_type(*members[0], "options", "a sequence"));
    for (const nlohmann::json& item : *members[0]) {
        answer.options.push_back(VQ_TRY(decode_compose_option(item)));
    }
    const std::uint64_t recommended = VQ_TRY(decode_index(*members[1], "recommended"));
    if (recommended > static_cast<std::uint64_t>(INT64_MAX)) {
        return unexpected(std::string("invalid value for `recommended`"));
    }
    answer.recommended = static_cast<std::int64_t>(recommended);
    answer.rationale = VQ_TRY(decode_text(*members[2], "rationale"));
    if (members[3] != nullptr && !members[3]->is_null()) {
        if (!members[3]->is_array()) return unexpected(invalid_type(*members[3], "kept", "a sequence"));
        for (const nlohmann::json& index : *members[3]) {
            answer.kept.push_back(static_cast<std::size_t>(VQ_TRY(decode_index(index, "kept"))));
        }
    }
    return answer;
}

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
    return wanted && *wanted > 0 ? std::min<std::size_t>(*wanted, 5) : 3;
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
        std::string key = compose_option_key(store, answer.options[j].draft);
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
            problems.push_back("option " + std::to_string(j + 1) +
                               " is identical to an earlier option");
        }
        keys.push_back(std::move(key));
    }
    return problems;
}

}  // namespace vorlaquin::ai
