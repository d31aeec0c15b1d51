#include "vorlaquin/ai/name_check.hpp"

#include <algorithm>

#include "vorlaquin/ai/schemas.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {
namespace {

std::string block_or_none(std::string_view name, const std::optional<std::string>& text) {
    return wrap_data_block(name, text ? std::string_view(*text) : std::string_view("(none)"));
}

}  // namespace

std::vector<std::string> check_name_alternative(const NameAlternativesInput& input,
                                                std::string_view name) {
    const std::string trimmed(trim_unicode(name));
    if (trimmed.empty()) return {"a name is empty"};
    std::vector<std::string> problems;
    const std::string quoted = "\"" + trimmed + "\"";
    if (iequals_ascii(trimmed, trim_unicode(input.taken))) {
        problems.push_back(quoted + " is the name that is already taken");
    }
    const std::size_t chars = char_count(trimmed);
    if (chars > input.limit) {
        problems.push_back(quoted + " is " + std::to_string(chars) + " characters (max " +
                           std::to_string(input.limit) + ")");
    }
    const std::string taken_lower = unicode_lower(input.taken);
    const std::string name_lower = unicode_lower(trimmed);
    for (const std::string& brand : input.brand_terms) {
        const std::string brand_lower = unicode_lower(brand);
        if (taken_lower.find(brand_lower) != std::string::npos &&
            name_lower.find(brand_lower) == std::string::npos) {
            problems.push_back(quoted + " drops the brand \"" + brand + "\"");
        }
    }
    return problems;
}

TaskRequestParts build_name_alternatives_request(const PromptPack& pack,
                                                 const PromptContext& context,
                                                 const NameAlternativesInput& input,
                                                 std::size_t count) {
    const SystemPrompt system = build_system_prompt(pack, context, "names.alternatives.role");
    TaskRequestParts parts{system.task_label, system.text, {}, {}};
    count = std::clamp<std::size_t>(count, 1, 3);
    parts.user_prompt = render_prompt(
        pack, "names.alternatives.prompt",
        {{"locale", input.locale},
         {"taken", wrap_data_block("taken_name", input.taken)},
         {"subtitle", block_or_none("subtitle", input.subtitle)},
         {"keywords", block_or_none("keyword_field", input.keyword_field)},
         {"brand", wrap_data_block("brand_terms", bullet_list(input.brand_terms))},
         {"limit", std::to_string(input.limit)},
         {"count", std::to_string(count)}});
    parts.schema =
        schema_object({{"names", schema_array(schema_string_max(input.limit), 1, count)}});
    return parts;
}

std::vector<std::string> check_name_alternatives(const NameAlternativesInput& input,
                                                 const std::vector<std::string>& names) {
    std::vector<std::string> problems;
    for (const std::string& name : names) {
        for (std::string& problem : check_name_alternative(input, name)) {
            problems.push_back(std::move(problem));
        }
    }
    return problems;
}

std::vector<std::string> keep_name_alternatives(const NameAlternativesInput& input,
                                                const std::vector<std::string>& names) {
    std::vector<std::string> kept;
    for (const std::string& name : names) {
        const std::string trimmed(trim_unicode(name));
        if (!check_name_alternative(input, trimmed).empty()) continue;
        const bool repeated = std::any_of(kept.begin(), kept.end(), [&](const std::string& k) {
            return iequals_ascii(k, trimmed);
        });
        if (!repeated) kept.push_back(trimmed);
    }
    return kept;
}

std::string review_locale_block(const ReviewLocaleInput& input) {
    std::string lines;
    for (const ReviewFieldLine& line : input.fields) {
        if (!lines.empty()) lines += '\n';
        lines += std::string(rules::listing_field_wire_name(line.field)) + " (max " +
                 std::to_string(line.max) + "): " + line.text;
    }
    std::string keep;
    if (!input.keep.empty()) {
        keep = "\nkeep (searches it ranks for or measured as winning here): ";
        for (std::size_t i = 0; i < input.keep.size(); ++i) {
            keep += (i == 0 ? "\"" : ", \"") + input.keep[i] + "\"";
        }
    }
    return "[" + input.locale + "]\n" + lines + keep;
}

}  // namespace vorlaquin::ai
