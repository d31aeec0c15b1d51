// The chat assistant's answers as far as the AI layer goes: converting and checking the actions
// the model proposes (applying them is the assistant workflow's), country code lists, the slash
// commands of the owner's messages, and the answer schema. Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/ai/prompt_pack.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/rules/listing.hpp"

namespace vorlaquin::ai {

struct PhraseOverride {
    std::string keyword;
    std::string country;
    std::string phrase;
    friend bool operator==(const PhraseOverride&, const PhraseOverride&) = default;
};

// One change as the model writes it.
struct WireAction {
    std::string type;
    std::vector<std::string> keywords;
    std::string from;
    std::string to;
    std::vector<PhraseOverride> phrases;
    std::vector<std::string> countries;
    std::int64_t option_index = -1;
    std::string field;
    std::string value;
};

enum class KeywordActionKind : std::uint8_t { add, hide, remove, run_check };
struct KeywordsAction {
    KeywordActionKind kind = KeywordActionKind::add;
    std::vector<std::string> keywords;
    friend bool operator==(const KeywordsAction&, const KeywordsAction&) = default;
};
struct RenameKeywordAction {
    std::string from;
    std::string to;
    friend bool operator==(const RenameKeywordAction&, const RenameKeywordAction&) = default;
};
struct SetPhrasesAction {
    std::vector<PhraseOverride> phrases;
    friend bool operator==(const SetPhrasesAction&, const SetPhrasesAction&) = default;
};
struct MarketsAction {
    bool add = true;
    std::vector<std::string> countries;
    friend bool operator==(const MarketsAction&, const MarketsAction&) = default;
};
struct EditOptionAction {
    std::int64_t option_index = 0;
    rules::ListingField field = rules::ListingField::title;
    std::string value;
    friend bool operator==(const EditOptionAction&, const EditOptionAction&) = default;
};

using AssistantAction = std::variant<KeywordsAction, RenameKeywordAction, SetPhrasesAction,
                                     MarketsAction, EditOptionAction>;

struct AssistantContext {
    std::vector<std::string> markets;  // tracked lower-case country codes
    std::int64_t option_count = 0;
    bool optimize_mode = false;
};

struct ConvertedActions {
    std::vector<AssistantAction> actions;
    std::vector<std::string> problems;
};

// Each record becomes one action or one problem "action {i} ({type}): {problem}".
ConvertedActions convert_assistant_actions(const std::vector<WireAction>& records, Store store,
                                           const AssistantContext& context);

// Trimmed, lower-cased, blank ones dropped; each must be two ASCII letters.
Result<std::vector<std::string>, std::string> parse_country_codes(
    const std::vector<std::string>& texts);

// The prompt text of a slash command ("/ideas", "/ideas for kids"), or nothing for a message that
// is not one.
std::optional<std::string> expand_slash_command(const PromptPack& pack, std::string_view message);

// {"reply": string, "actions": at most 12 records}
nlohmann::json assistant_answer_schema();

}  // namespace vorlaquin::ai
