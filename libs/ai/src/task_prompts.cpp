#include "vorlaquin/ai/task_prompts.hpp"

#include <algorithm>

#include "vorlaquin/ai/schemas.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/rules/action_key.hpp"

namespace vorlaquin::ai {
namespace {

constexpr std::size_t kIdeaTextChars = 4000;

std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return out;
}

std::string joined_or_none(const std::vector<std::string>& items) {
    if (items.empty()) return "(none)";
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

TaskRequestParts with_system_prompt(const PromptPack& pack, const PromptContext& context,
                                    std::string_view role_key) {
    SystemPrompt system = build_system_prompt(pack, context, role_key);
    TaskRequestParts parts;
    parts.task_label = std::move(system.task_label);
    parts.system_prompt = std::move(system.text);
    return parts;
}

}  // namespace

std::string market_prompt_line(const PromptPack& pack, const MarketSearch& market) {
    const std::string country = upper_ascii(market.country);
    if (market.english) return render_prompt(pack, "keywords.market.english", {{"country", country}});
    return render_prompt(pack, "keywords.market.local",
                         {{"country", country}, {"language", market.language}});
}

nlohmann::json phrase_idea_schema() {
    return schema_object({{"phrase", schema_string_max(60)}, {"reason", schema_string()}});
}

std::vector<PhraseIdea> normalize_phrase_ideas(std::vector<PhraseIdea> ideas) {
    for (PhraseIdea& idea : ideas) idea.phrase = rules::normalize_phrase(idea.phrase);
    return ideas;
}

TaskRequestParts build_niche_brainstorm_request(const PromptPack& pack,
                                                const PromptContext& context,
                                                const MarketSearch& market,
                                                std::string_view app_idea) {
    TaskRequestParts parts = with_system_prompt(pack, context, "keywords.niche.role");
    const bool google = context.store == Store::google;
    const std::string tag_max = google ? "80" : "30";
    parts.user_prompt = render_prompt(
        pack, "keywords.niche.prompt",
        {{"market", market_prompt_line(pack, market)},
         {"idea", wrap_data_block("app_idea", truncate_chars(app_idea, kIdeaTextChars))},
         {"tag_max", tag_max},
         {"tag_label", google ? "short description" : "subtitle"},
         {"min", "15"},
         {"max", "25"}});
    parts.schema = schema_object({{"title", schema_string_max(30)},
                                  {"tagline", schema_string_max(google ? 80 : 30)},
                                  {"phrases", schema_array(phrase_idea_schema(), 15, 25)}});
    return parts;
}

TaskRequestParts build_listing_ideas_request(const PromptPack& pack, const PromptContext& context,
                                             const MarketSearch& market,
                                             const NameFieldTexts& listing,
                                             const std::optional<std::string>& description,
                                             const std::vector<std::string>& tracked,
                                             std::size_t wanted) {
    TaskRequestParts parts = with_system_prompt(pack, context, "keywords.listing.role");
    const std::size_t max_ideas = std::clamp<std::size_t>(wanted, 5, 40);
    std::string description_part;
    if (description) {
        description_part = render_prompt(
            pack, "keywords.listing.description",
            {{"description",
              wrap_data_block("description", truncate_chars(*description, kIdeaTextChars))}});
    }
    parts.user_prompt = render_prompt(
        pack, "keywords.listing.prompt",
        {{"market", market_prompt_line(pack, market)},
         {"listing", wrap_data_block("listing", describe_name_fields(listing, context.store))},
         {"description", description_part},
         {"existing", wrap_data_block("tracked_keywords", bullet_list(tracked))},
         {"max_ideas", std::to_string(max_ideas)}});
    parts.schema = schema_object({{"from_listing", schema_array(phrase_idea_schema(), {}, 20)},
                                  {"ideas", schema_array(phrase_idea_schema(), 1, max_ideas)}});
    return parts;
}

TaskRequestParts build_localize_keywords_request(const PromptPack& pack,
                                                 const PromptContext& context,
                                                 const KeywordLocalizeBatch& batch) {
    TaskRequestParts parts = with_system_prompt(pack, context, "localize.keywords.role");
    std::vector<std::string> labels;
    for (const MarketSearch& market : batch.markets) {
        labels.push_back(render_prompt(
            pack, "localize.market_label",
            {{"country", upper_ascii(market.country)}, {"language", market.language}}));
    }
    parts.user_prompt = render_prompt(
        pack, "localize.keywords.prompt",
        {{"keywords", wrap_data_block("keywords", bullet_list(batch.phrases))},
         {"markets", bullet_list(labels)}});
    const nlohmann::json item = schema_object({{"keyword", schema_string()},
                                               {"country", schema_string_max(2)},
                                               {"phrase", schema_string_max(60)}});
    parts.schema = schema_object({{"items", schema_array(item, 1)}});
    return parts;
}

TaskRequestParts build_localize_write_request(const PromptPack& pack, const PromptContext& context,
                                              const LocalizeWriteInput& input) {
    TaskRequestParts parts = with_system_prompt(pack, context, "localize.write.role");
    const std::string key = pick_store_variant(pack, "localize.write.prompt", context.store);
    std::vector<std::string> winner_lines;
    for (const auto& [phrase, winner] : input.winners) {
        winner_lines.push_back(phrase + " \u2192 " + winner);
    }
    const std::string market = render_prompt(
        pack, "localize.market_label",
        {{"country", upper_ascii(input.country)}, {"language", input.language}});
    parts.user_prompt = render_prompt(
        pack, key,
        {{"source_locale", input.source_locale},
         {"main", wrap_data_block("main_listing",
                                  describe_name_fields(input.main_listing, context.store))},
         {"target_locale", input.target_locale},
         {"market", market},
         {"winners", wrap_data_block("winners", bullet_list(winner_lines))},
         {"brand", joined_or_none(input.brand_terms)}});
    parts.schema = schema_object(
        {{"draft", listing_draft_schema(context.store)}, {"notes", schema_string()}});
    return parts;
}

}  // namespace vorlaquin::ai
