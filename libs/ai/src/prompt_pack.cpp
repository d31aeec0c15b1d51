#include "vorlaquin/ai/prompt_pack.hpp"

#include <algorithm>

#include "vorlaquin/base/data_bundle.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {
namespace {

bool is_space_ascii(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The end of a closing data tag ("</data", any case, white space around the "/") that starts at
// `pos`, or npos.
std::size_t closing_tag_end(std::string_view text, std::size_t pos) {
    if (text[pos] != '<') return std::string_view::npos;
    std::size_t i = pos + 1;
    while (i < text.size() && is_space_ascii(text[i])) ++i;
    if (i >= text.size() || text[i] != '/') return std::string_view::npos;
    ++i;
    while (i < text.size() && is_space_ascii(text[i])) ++i;
    if (text.size() - i < 4 || !iequals_ascii(text.substr(i, 4), "data")) {
        return std::string_view::npos;
    }
    return i + 4;
}

bool is_var_name(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(),
                                        [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
}

const std::string* find_var(const PromptVars& vars, std::string_view name) {
    for (const auto& [var_name, value] : vars) {
        if (var_name == name) return &value;
    }
    return nullptr;
}

std::string template_or_empty(const PromptPack& pack, std::string_view key) {
    auto it = pack.find(key);
    return it == pack.end() ? std::string{} : it->second;
}

}  // namespace

std::string wrap_data_block(std::string_view name, std::string_view text) {
    text = trim_unicode(text);
    std::string out;
    out.reserve(name.size() + text.size() + 32);
    out += "<data name=\"";
    out += name;
    out += "\">\n";
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t end = closing_tag_end(text, pos);
        if (end == std::string_view::npos) {
            out += text[pos++];
            continue;
        }
        // Keep the tag's own letters, drop the white space, and put a backslash before the "/".
        out += "<\\/";
        out += text.substr(end - 4, 4);
        pos = end;
    }
    out += "\n</data>";
    return out;
}

std::string owner_note_block(const std::optional<std::string>& note) {
    std::string_view text = note ? trim_unicode(*note) : std::string_view{};
    text = truncate_chars(text, 2000);
    return wrap_data_block("owner_note", text.empty() ? std::string_view{"(none)"} : text);
}

std::string render_prompt(const PromptPack& pack, std::string_view key, const PromptVars& vars) {
    auto it = pack.find(key);
    if (it == pack.end()) return {};
    const std::string_view tpl = it->second;
    std::string out;
    out.reserve(tpl.size() + 64);
    for (std::size_t pos = 0; pos < tpl.size();) {
        if (tpl[pos] == '{') {
            const std::size_t close = tpl.find('}', pos + 1);
            if (close != std::string_view::npos) {
                const std::string_view name = tpl.substr(pos + 1, close - pos - 1);
                if (is_var_name(name)) {
                    if (const std::string* value = find_var(vars, name)) {
                        out += *value;
                        pos = close + 1;
                        continue;
                    }
                }
            }
        }
        out += tpl[pos++];
    }
    return out;
}

SystemPrompt build_system_prompt(const PromptPack& pack, const PromptContext& context,
                                 std::string_view role_key) {
    SystemPrompt result;
    constexpr std::string_view role_suffix = ".role";
    result.task_label = std::string(role_key.ends_with(role_suffix)
                                        ? role_key.substr(0, role_key.size() - role_suffix.size())
                                        : role_key);

    const std::string role = template_or_empty(pack, role_key);
    const std::string app =
        context.app_name ? render_prompt(pack, "system.app", {{"name", *context.app_name}})
                         : std::string{};
    std::string brief;
    if (context.brief) {
        const std::string_view trimmed = trim_unicode(*context.brief);
        if (!trimmed.empty()) {
            brief = render_prompt(pack, "system.brief",
                                  {{"brief", std::string(truncate_chars(trimmed, kMaxBriefChars))}});
        }
    }
    const std::string store_word(store_wire_name(context.store));
    const std::string store_name = template_or_empty(pack, "store." + store_word + ".name");
    const std::string store_rules = template_or_empty(pack, "store." + store_word + ".rules");
    const std::string ground = template_or_empty(pack, "system.ground_rules");

    result.text = render_prompt(pack, "system.skeleton",
                                {{"store", store_name},
                                 {"role", role},
                                 {"app", app},
                                 {"rules", store_rules},
                                 {"ground", ground},
                                 {"brief", brief}});

    std::vector<std::string> phrases;
    for (const std::string& phrase : context.avoid) {
        if (phrases.size() == kMaxAvoidedPhrases) break;
        const std::string_view trimmed = trim_unicode(phrase);
        if (!trimmed.empty()) phrases.emplace_back(trimmed);
    }
    auto avoid_it = pack.find("system.avoid");
    if (!phrases.empty() && avoid_it != pack.end() && !avoid_it->second.empty()) {
        const std::string block = wrap_data_block("dont_target", bullet_list(phrases));
        result.text += "\n\n";
        result.text += render_prompt(pack, "system.avoid", {{"phrases", block}});
    }
    return result;
}

std::string bullet_list(std::span<const std::string> items) {
    if (items.empty()) return "(none)";
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) out += '\n';
        out += "- ";
        out += item;
    }
    return out;
}

std::string pick_store_variant(const PromptPack& pack, std::string_view key, Store store) {
    if (store == Store::google) {
        std::string variant = std::string(key) + ".google";
        if (pack.contains(variant)) return variant;
    }
    return std::string(key);
}

std::string describe_name_fields(const NameFieldTexts& texts, Store store) {
    struct FieldLine {
        std::string_view label;
        const std::string* text;
        std::size_t limit;
    };
    std::vector<FieldLine> fields;
    if (store == Store::google) {
        fields = {{"Title", &texts.title, 30}, {"Short description", &texts.short_description, 80}};
    } else {
        fields = {{"App name", &texts.title, 30},
                  {"Subtitle", &texts.subtitle, 30},
                  {"Keyword field", &texts.keywords, 100}};
    }
    std::string out;
    for (const FieldLine& field : fields) {
        if (!out.empty()) out += '\n';
        out += field.label;
        out += " (" + std::to_string(char_count(*field.text)) + "/" + std::to_string(field.limit) +
               " chars): ";
        out += *field.text;
    }
    return out;
}

std::span<const std::string_view> required_prompt_keys() {
    static constexpr std::array<std::string_view, 73> keys{
        "assistant.mode.keywords",     "assistant.mode.optimize",
        "assistant.prompt",            "assistant.role",
        "assistant.slash.best",        "assistant.slash.check",
        "assistant.slash.clean",       "assistant.slash.countries",
        "assistant.slash.focus",       "assistant.slash.ideas",
        "assistant.slash.new",         "assistant.slash.similar",
        "audit.country.prompt",        "audit.role",
        "audit.rules",                 "audit.scope.main",
        "audit.scope.other",           "audit.summary.prompt",
        "copy.current",                "copy.prompt",
        "copy.role",                   "copy.rule.description.apple",
        "copy.rule.description.google", "copy.rule.promotional_text",
        "creative.directions",         "creative.prompt",
        "creative.role",               "creative.rule.captions",
        "creative.rule.event.apple",   "creative.rule.event.google",
        "keywords.listing.description", "keywords.listing.prompt",
        "keywords.listing.role",       "keywords.market.english",
        "keywords.market.local",       "keywords.niche.prompt",
        "keywords.niche.role",         "localize.candidates.hint.english",
        "localize.candidates.hint.local", "localize.candidates.prompt",
        "localize.candidates.role",    "localize.keywords.prompt",
        "localize.keywords.role",      "localize.market_label",
        "localize.translate.prompt",   "localize.translate.role",
        "localize.write.prompt",       "localize.write.role",
        "names.alternatives.prompt",   "names.alternatives.role",
        "optimizer.compose.prompt",    "optimizer.compose.role",
        "optimizer.scout.prompt",      "optimizer.scout.role",
        "review.names.prompt",         "review.names.role",
        "review.risks.prompt",         "review.risks.role",
        "screenshots.headings.images", "screenshots.headings.prompt",
        "screenshots.headings.role",   "screenshots.translate.extras",
        "screenshots.translate.prompt", "screenshots.translate.role",
        "store.apple.name",            "store.apple.rules",
        "store.google.name",           "store.google.rules",
        "system.app",                  "system.avoid",
        "system.brief",                "system.ground_rules",
        "system.skeleton"};
    return keys;
}

std::vector<std::string> missing_prompt_keys(const PromptPack& pack,
                                             std::span<const std::string_view> keys) {
    std::vector<std::string> missing;
    for (std::string_view key : keys) {
        if (!pack.contains(key)) missing.emplace_back(key);
    }
    return missing;
}

bool pack_has_keys(const PromptPack& pack, std::span<const std::string_view> keys) {
    if (pack.empty()) return false;
    return std::all_of(keys.begin(), keys.end(),
                       [&](std::string_view key) { return pack.contains(key); });
}

PromptPack bundled_prompt_pack() {
    constexpr std::string_view prefix = "prompts/";
    constexpr std::string_view suffix = ".txt";
    PromptPack pack;
    for (std::string_view path : bundled_files()) {
        if (!path.starts_with(prefix) || !path.ends_with(suffix)) continue;
        const std::string_view key =
            path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
        if (key.empty() || key.find('/') != std::string_view::npos) continue;
        if (auto bytes = bundled_file(path)) {
            // A template file ends with one line feed that is not part of the template.
            std::string_view text = *bytes;
            if (text.ends_with('\n')) text.remove_suffix(1);
            pack.emplace(std::string(key), std::string(text));
        }
    }
    return pack;
}

}  // namespace vorlaquin::ai
