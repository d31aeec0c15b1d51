// The prompt templates shipped in data/prompts/: every required key is there, and every template
// uses only the variables its task passes (a placeholder of any other name would reach the model
// literally).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/ai/prompt_pack.hpp"

namespace vorlaquin::ai {
namespace {

// Template key to the variables its task passes; keys not listed are inserted raw.
const std::map<std::string, std::vector<std::string>>& bundled_prompt_variables() {
    static const std::map<std::string, std::vector<std::string>> vars{
        {"system.skeleton", {"store", "role", "app", "rules", "ground", "brief"}},
        {"system.app", {"name"}},
        {"system.brief", {"brief"}},
        {"system.avoid", {"phrases"}},
        {"keywords.listing.prompt", {"market", "listing", "description", "existing", "max_ideas"}},
        {"keywords.listing.description", {"description"}},
        {"keywords.niche.prompt", {"market", "idea", "tag_max", "tag_label", "min", "max"}},
        {"keywords.market.english", {"country"}},
        {"keywords.market.local", {"country", "language"}},
        {"localize.keywords.prompt", {"keywords", "markets"}},
        {"localize.market_label", {"country", "language"}},
        {"localize.translate.prompt",
         {"source_locale", "target_locale", "keep", "phrases", "limit", "text"}},
        {"localize.candidates.prompt",
         {"source_locale", "target_locale", "market", "phrases", "hint"}},
        {"localize.write.prompt",
         {"source_locale", "main", "target_locale", "market", "winners", "brand"}},
        {"copy.current", {"description", "promotional_text"}},
        {"copy.prompt", {"locale", "country", "listing", "current", "targets", "rules"}},
        {"copy.rule.description.apple", {"limit"}},
        {"copy.rule.description.google", {"limit", "max_density"}},
        {"copy.rule.promotional_text", {"limit"}},
        {"creative.prompt", {"locale", "country", "listing", "targets", "rules", "directions"}},
        {"creative.directions", {"directions"}},
        {"creative.rule.captions", {"count", "limit"}},
        {"creative.rule.event.apple", {"name_limit", "short_limit", "long_limit"}},
        {"creative.rule.event.google", {"name_limit", "short_limit", "long_limit"}},
        {"audit.country.prompt", {"country", "scope", "facts", "note", "rules"}},
        {"audit.summary.prompt", {"facts", "note", "rules"}},
        {"names.alternatives.prompt",
         {"locale", "taken", "subtitle", "keywords", "brand", "limit", "count"}},
        {"optimizer.scout.prompt", {"locale", "country", "listing", "measured", "max"}},
        {"optimizer.compose.prompt",
         {"locale", "country", "listing", "metrics", "brand", "wanted", "fields"}},
        {"review.names.prompt", {"main", "core", "brand", "links", "languages"}},
        {"review.risks.prompt", {"main", "core", "brand", "links", "languages"}},
        {"review.risks.facts", {"facts"}},
        {"screenshots.headings.prompt",
         {"locale", "count", "limit", "listing", "phrases", "slides", "directions"}},
        {"screenshots.translate.prompt", {"source_locale", "headings", "locales"}},
        {"screenshots.translate.extras", {"extras"}},
        {"assistant.prompt", {"mode_note", "markets", "board", "history", "message", "max_actions"}},
        {"assistant.slash.focus", {"text", "rest"}},
    };
    return vars;
}

// A left "{name}" placeholder: a brace, lower-case letters or underscores, a brace.
bool holds_placeholder(std::string_view text) {
    for (std::size_t open = text.find('{'); open != std::string_view::npos;
         open = text.find('{', open + 1)) {
        std::size_t end = open + 1;
        while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') || text[end] == '_')) {
            ++end;
        }
        if (end > open + 1 && end < text.size() && text[end] == '}') return true;
    }
    return false;
}

TEST(BundledPrompts, HoldEveryRequiredKey) {
    const PromptPack pack = bundled_prompt_pack();
    EXPECT_EQ(missing_prompt_keys(pack, required_prompt_keys()), std::vector<std::string>{});
    EXPECT_TRUE(pack.contains("review.names.keep"));
    EXPECT_TRUE(pack.contains("review.risks.facts"));
}

TEST(BundledPrompts, UseOnlyTheVariablesTheirTasksPass) {
    const PromptPack pack = bundled_prompt_pack();
    for (const auto& [key, text] : pack) {
        EXPECT_FALSE(text.empty()) << key;
        PromptVars vars;
        if (auto it = bundled_prompt_variables().find(key); it != bundled_prompt_variables().end()) {
            for (const std::string& name : it->second) vars.emplace_back(name, "<" + name + ">");
            // Every variable a task passes is used, so none of its data goes unseen.
            for (const std::string& name : it->second) {
                EXPECT_NE(text.find("{" + name + "}"), std::string::npos) << key << " " << name;
            }
        }
        const std::string rendered = render_prompt(pack, key, vars);
        EXPECT_FALSE(holds_placeholder(rendered)) << key << ":\n" << rendered;
    }
}

}  // namespace
}  // namespace vorlaquin::ai
