#include "vorlaquin/ai/creative_drafts.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/schemas.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {

std::string creative_rules_text(const PromptPack& pack, Store store, std::size_t captions,
                                bool event, const CreativeLimits& limits) {
    std::vector<std::string> lines;
    if (captions > 0) {
        lines.push_back(render_prompt(pack, "creative.rule.captions",
                                      {{"count", std::to_string(captions)},
                                       {"limit", std::to_string(limits.caption)}}));
    }
    if (event) {
        lines.push_back(render_prompt(
            pack, store == Store::google ? "creative.rule.event.google" : "creative.rule.event.apple",
            {{"name_limit", std::to_string(limits.name)},
             {"short_limit", std::to_string(limits.short_text)},
             {"long_limit", std::to_string(limits.long_text)}}));
    }
    std::string out;
    for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
    return out;
}

nlohmann::json creative_answer_schema(std::size_t captions, bool event,
                                      const CreativeLimits& limits) {
    std::vector<std::pair<std::string, nlohmann::json>> members;
    if (captions > 0) {
        members.emplace_back("captions",
                             schema_array(schema_string_max(limits.caption), captions, captions));
    }
    if (event) {
        members.emplace_back("event",
                             schema_object({{"name", schema_string_max(limits.name)},
                                            {"short_description", schema_string_max(limits.short_text)},
                                            {"long_description", schema_string_max(limits.long_text)}}));
    }
    members.emplace_back("rationale", schema_string());
    return schema_object(members);
}

CreativeAnswer clean_creative_answer(std::size_t captions, bool event, CreativeAnswer answer) {
    CreativeAnswer clean;
    if (captions > 0) {
        for (const std::string& caption : answer.captions) {
            clean.captions.emplace_back(trim_unicode(caption));
        }
    }
    if (event) {
        clean.event = {std::string(trim_unicode(answer.event.name)),
                       std::string(trim_unicode(answer.event.short_description)),
                       std::string(trim_unicode(answer.event.long_description))};
    }
    clean.rationale = std::string(trim_unicode(answer.rationale));
    return clean;
}

TaskRequestParts build_creative_request(const PromptPack& pack, const PromptContext& context,
                                        const CreativeRequestInput& input) {
    SystemPrompt system = build_system_prompt(pack, context, "creative.role");
    TaskRequestParts parts{std::move(system.task_label), std::move(system.text), {}, {}};
    std::string directions;
    if (input.directions && !trim_unicode(*input.directions).empty()) {
        directions = render_prompt(pack, "creative.directions",
                                   {{"directions", wrap_data_block("directions", *input.directions)}});
    }
    std::string country = input.country;
    for (char& c : country) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    parts.user_prompt = render_prompt(
        pack, "creative.prompt",
        {{"locale", input.locale},
         {"country", country},
         {"listing", wrap_data_block("listing", input.listing)},
         {"targets", wrap_data_block("target_phrases", bullet_list(input.target_phrases))},
         {"rules", creative_rules_text(pack, context.store, input.captions, input.event,
                                       input.limits)},
         {"directions", directions}});
    parts.schema = creative_answer_schema(input.captions, input.event, input.limits);
    return parts;
}

}  // namespace vorlaquin::ai
