// The prompt pack and the prompt text every AI task shares: named templates filled in by one rule
// (`render_prompt`), the system prompt every task sends, data blocks that keep untrusted text apart
// from instructions, and a few small builders of prompt lines. Pure functions; a pack is read-only
// once made and may be read from any thread.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorlaquin/base/store.hpp"

namespace vorlaquin::ai {

// Template key ("optimizer.compose.prompt") to template text; exact, case-sensitive look-ups.
using PromptPack = std::map<std::string, std::string, std::less<>>;

// (name, value) pairs; a name is made of `a`-`z` and `_`.
using PromptVars = std::vector<std::pair<std::string, std::string>>;

// The facts about the app that every system prompt carries.
struct PromptContext {
    std::vector<std::string> avoid;  // the "don't target" phrases, oldest first
    std::optional<std::string> app_name;
    std::optional<std::string> brief;
    Store store = Store::apple;
};

// `<data name="{name}">\n{text}\n</data>` with the text trimmed. A closing tag inside the text is
// escaped to "<\/data" whatever its letter case and with any white space around the "/", so text
// inside a block can never end it early; the name is inserted unchanged.
std::string wrap_data_block(std::string_view name, std::string_view text);

// The `owner_note` block: the trimmed note's first 2000 characters, "(none)" when blank or absent.
std::string owner_note_block(const std::optional<std::string>& note);

// The template under `key` with every "{name}" of a passed variable replaced by the first value of
// that name; anything else (unknown names, capitals, digits, empty braces, an unclosed brace) stays
// literally. Values are never scanned. A missing key gives empty text.
std::string render_prompt(const PromptPack& pack, std::string_view key, const PromptVars& vars);

struct SystemPrompt {
    std::string task_label;  // the role key without its trailing ".role"
    std::string text;
};

// Phrases of the "don't target" list that a system prompt carries at most.
inline constexpr std::size_t kMaxAvoidedPhrases = 150;
// Characters of the app brief that a system prompt carries at most.
inline constexpr std::size_t kMaxBriefChars = 4000;

// The system prompt of the task whose role template is `role_key`: the `system.skeleton` template
// filled with the store's name and rules, the role, the app's name and brief and the ground rules,
// followed by the avoided phrases (a `dont_target` block) when there are any.
SystemPrompt build_system_prompt(const PromptPack& pack, const PromptContext& context,
                                 std::string_view role_key);

// "- item" lines joined by line feeds; "(none)" for an empty list.
std::string bullet_list(std::span<const std::string> items);

// `key` + ".google" for Google Play when the pack holds it, else `key`.
std::string pick_store_variant(const PromptPack& pack, std::string_view key, Store store);

// The search-relevant texts of a listing, each empty when the listing has none.
struct NameFieldTexts {
    std::string title;
    std::string subtitle;
    std::string keywords;
    std::string short_description;
};

// The texts of any stored listing record with optional title, subtitle, keyword field and short
// description.
template <class ListingT>
NameFieldTexts name_field_texts(const ListingT& listing) {
    return {listing.title.value_or(""), listing.subtitle.value_or(""),
            listing.keywords.value_or(""), listing.short_description.value_or("")};
}

// One "{label} ({chars}/{limit} chars): {text}" line per field the store searches: App Store
// "App name", "Subtitle", "Keyword field"; Google Play "Title", "Short description".
std::string describe_name_fields(const NameFieldTexts& texts, Store store);

// The template keys the engine requires before any AI task runs (73, sorted).
std::span<const std::string_view> required_prompt_keys();

// The keys of `keys` that the pack lacks, in list order.
std::vector<std::string> missing_prompt_keys(const PromptPack& pack,
                                             std::span<const std::string_view> keys);
// True when the pack holds every key; false for an empty pack.
bool pack_has_keys(const PromptPack& pack, std::span<const std::string_view> keys);

// The templates of the embedded data bundle: every "prompts/<key>.txt" under the key <key>.
PromptPack bundled_prompt_pack();

}  // namespace vorlaquin::ai
