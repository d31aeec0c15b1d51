#include "vorlaquin/ai/assistant_actions.hpp"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/schemas.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {
namespace {

struct OptionFieldInfo {
    std::string_view wire;
    rules::ListingField field;
    std::string_view label;
    std::size_t limit;
};

constexpr std::array<OptionFieldInfo, 3> kAppleOptionFields{{
    {"title", rules::ListingField::title, "App name", 30},
    {"subtitle", rules::ListingField::subtitle, "Subtitle", 30},
    {"keywords", rules::ListingField::keywords, "Keyword field", 100},
}};
constexpr std::array<OptionFieldInfo, 2> kGoogleOptionFields{{
    {"title", rules::ListingField::title, "Title", 30},
    {"short_description", rules::ListingField::short_description, "Short description", 80},
}};

const OptionFieldInfo* find_option_field(Store store, std::string_view wire) {
    const auto find_in = [&](const auto& fields) -> const OptionFieldInfo* {
        for (const auto& info : fields) {
            if (info.wire == wire) return &info;
        }
        return nullptr;
    };
    return store == Store::google ? find_in(kGoogleOptionFields) : find_in(kAppleOptionFields);
}

std::vector<std::string> trimmed_keywords(const std::vector<std::string>& keywords) {
    std::vector<std::string> out;
    for (const std::string& keyword : keywords) {
        const std::string_view trimmed = trim_unicode(keyword);
        if (!trimmed.empty()) out.emplace_back(trimmed);
    }
    return out;
}

bool is_two_ascii_letters(std::string_view code) {
    return code.size() == 2 && std::all_of(code.begin(), code.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
           });
}

Result<AssistantAction, std::string> convert_one(const WireAction& record, Store store,
                                                 const AssistantContext& context) {
    using R = Result<AssistantAction, std::string>;
    const std::string& type = record.type;
    static constexpr std::array<std::pair<std::string_view, KeywordActionKind>, 3> keyword_types{{
        {"add_keywords", KeywordActionKind::add},
        {"hide_keywords", KeywordActionKind::hide},
        {"remove_keywords", KeywordActionKind::remove},
    }};
    for (const auto& [name, kind] : keyword_types) {
        if (type != name) continue;
        std::vector<std::string> keywords = trimmed_keywords(record.keywords);
        if (keywords.empty()) return R(unexpected(std::string("needs at least one keyword")));
        return R(KeywordsAction{kind, std::move(keywords)});
    }
    if (type == "run_check") {
        return R(KeywordsAction{KeywordActionKind::run_check, trimmed_keywords(record.keywords)});
    }
    if (type == "rename_keyword") {
        const std::string from(trim_unicode(record.from));
        const std::string to(trim_unicode(record.to));
        if (from.empty() || to.empty() || from == to) {
            return R(unexpected(std::string("needs different, non-empty \"from\" and \"to\"")));
        }
        return R(RenameKeywordAction{from, to});
    }
    if (type == "set_phrases") {
        if (record.phrases.empty()) return R(unexpected(std::string("needs at least one phrase")));
        for (const PhraseOverride& phrase : record.phrases) {
            const bool tracked =
                std::any_of(context.markets.begin(), context.markets.end(),
                            [&](const std::string& m) { return iequals_ascii(m, phrase.country); });
            if (!tracked) {
                return R(unexpected("market \"" + phrase.country + "\" is not tracked"));
            }
        }
        return R(SetPhrasesAction{record.phrases});
    }
    if (type == "add_markets" || type == "remove_markets") {
        auto codes = parse_country_codes(record.countries);
        if (!codes) return R(unexpected(std::move(codes).error()));
        return R(MarketsAction{type == "add_markets", std::move(*codes)});
    }
    if (type == "edit_option") {
        if (!context.optimize_mode) {
            return R(unexpected(std::string("option edits are only possible in the Optimize tab")));
        }
        if (record.option_index < 0 || record.option_index >= context.option_count) {
            const std::int64_t max = std::max<std::int64_t>(context.option_count - 1, 0);
            return R(unexpected("option_index must be between 0 and " + std::to_string(max)));
        }
        const OptionFieldInfo* info = find_option_field(store, record.field);
        if (!info) {
            return R(unexpected("field \"" + record.field + "\" does not exist for this store"));
        }
        if (const std::size_t chars = char_count(record.value); chars > info->limit) {
            return R(unexpected(std::string(info->label) + " would be " + std::to_string(chars) +
                                " characters; the limit is " + std::to_string(info->limit)));
        }
        return R(EditOptionAction{record.option_index, info->field, record.value});
    }
    return R(unexpected("unknown action type \"" + type + "\""));
}

}  // namespace

ConvertedActions convert_assistant_actions(const std::vector<WireAction>& records, Store store,
                                           const AssistantContext& context) {
    ConvertedActions out;
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto action = convert_one(records[i], store, context);
        if (action) {
            out.actions.push_back(std::move(*action));
        } else {
            out.problems.push_back("action " + std::to_string(i + 1) + " (" + records[i].type +
                                   "): " + action.error());
        }
    }
    return out;
}

Result<std::vector<std::string>, std::string> parse_country_codes(
    const std::vector<std::string>& texts) {
    std::vector<std::string> codes;
    for (const std::string& text : texts) {
        const std::string_view trimmed = trim_unicode(text);
        if (!trimmed.empty()) codes.push_back(unicode_lower(trimmed));
    }
    if (codes.empty()) return unexpected(std::string("needs at least one country code"));
    for (const std::string& code : codes) {
        if (!is_two_ascii_letters(code)) {
            return unexpected("\"" + code + "\" is not a two-letter country code");
        }
    }
    return codes;
}

std::optional<std::string> expand_slash_command(const PromptPack& pack, std::string_view message) {
    static constexpr std::array<std::string_view, 7> commands{
        "/new", "/best", "/ideas", "/clean", "/check", "/similar", "/countries"};
    message = trim_unicode(message);
    const std::size_t space = message.find(' ');
    const std::string_view command = message.substr(0, space);
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view{} : trim_unicode(message.substr(space + 1));
    if (std::find(commands.begin(), commands.end(), command) == commands.end()) return std::nullopt;
    const std::string key = "assistant.slash." + std::string(command.substr(1));
    auto it = pack.find(key);
    std::string text = it == pack.end() ? std::string{} : it->second;
    if (rest.empty()) return text;
    return render_prompt(pack, "assistant.slash.focus", {{"text", text}, {"rest", std::string(rest)}});
}

nlohmann::json assistant_answer_schema() {
    const nlohmann::json phrase = schema_object({{"keyword", schema_string()},
                                                 {"country", schema_string_max(2)},
                                                 {"phrase", schema_string_max(60)}});
    const nlohmann::json action = schema_object(
        {{"type", schema_enum({"add_keywords", "hide_keywords", "remove_keywords", "rename_keyword",
                               "set_phrases", "add_markets", "remove_markets", "run_check",
                               "edit_option"})},
         {"keywords", schema_array(schema_string_max(60))},
         {"from", schema_string()},
         {"to", schema_string()},
         {"phrases", schema_array(phrase)},
         {"countries", schema_array(schema_string_max(2))},
         {"option_index", schema_integer(-1, 9)},
         {"field", schema_enum({"", "title", "subtitle", "keywords", "short_description"})},
         {"value", schema_string()}});
    return schema_object({{"reply", schema_string()}, {"actions", schema_array(action, {}, 12)}});
}

}  // namespace vorlaquin::ai
