#include "vorlaquin/ai/audit_conclusion.hpp"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/ai/schemas.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {
namespace {

constexpr std::string_view kAuditTarget = "ai::tasks::audit";
constexpr std::size_t kMaxTakeaways = 6;
constexpr std::size_t kMinTakeaways = 3;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string normalize_number(std::string text) {
    while (!text.empty() && text.back() == '.') text.pop_back();
    if (text.empty()) return {};
    const std::size_t dot = text.find('.');
    std::string whole = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string{} : text.substr(dot + 1);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.empty()) whole = "0";
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return fraction.empty() ? whole : whole + "." + fraction;
}

// An upper-case letter of any script: a character that lower-casing changes.
bool is_upper_letter(std::string_view text, std::size_t pos) {
    std::size_t end = pos;
    decode_utf8(text, end);
    const std::string_view one = text.substr(pos, end - pos);
    return unicode_lower(one) != one;
}

bool starts_sentence(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return false;
    if (is_digit(text[pos]) || text[pos] == '"' || text[pos] == '\'') return true;
    for (std::string_view quote : {"\u2018", "\u201C"}) {
        if (text.substr(pos).starts_with(quote)) return true;
    }
    return is_upper_letter(text, pos);
}

std::size_t word_count(std::string_view text) {
    std::size_t words = 0;
    bool in_word = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const bool space = is_unicode_whitespace(decode_utf8(text, pos));
        if (!space && !in_word) ++words;
        in_word = !space;
    }
    return words;
}

std::string join_problems(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) out += separator;
        out += item;
    }
    return out;
}

std::string raw_template(const PromptPack& pack, std::string_view key) {
    auto it = pack.find(key);
    return it == pack.end() ? std::string{} : it->second;
}

TaskRequestParts audit_parts(const PromptPack& pack, const PromptContext& context) {
    SystemPrompt system = build_system_prompt(pack, context, "audit.role");
    return {std::move(system.task_label), std::move(system.text), {}, {}};
}

std::string string_member(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_string()) {
        throw std::runtime_error(std::string("missing text \"") + name + "\"");
    }
    return it->get<std::string>();
}

}  // namespace

nlohmann::json audit_conclusion_schema(bool multi_country) {
    std::vector<std::pair<std::string, nlohmann::json>> takeaway{
        {"text", schema_string_max(300)}, {"tone", schema_string()}, {"action", schema_string()}};
    if (multi_country) takeaway.emplace_back("countries", schema_array(schema_string(), 1));
    return schema_object({{"headline", schema_string_max(80)},
                          {"reason", schema_string_max(400)},
                          {"takeaways", schema_array(schema_object(takeaway), kMinTakeaways,
                                                     kMaxTakeaways)}});
}

std::set<std::string> extract_numbers(std::string_view text) {
    std::set<std::string> numbers;
    std::string buffer;
    const auto flush = [&] {
        if (!buffer.empty()) {
            std::string number = normalize_number(std::move(buffer));
            if (!number.empty()) numbers.insert(std::move(number));
        }
        buffer.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool next_digit = i + 1 < text.size() && is_digit(text[i + 1]);
        if (is_digit(c)) {
            buffer += c;
        } else if (c == ',' && next_digit && !buffer.empty() &&
                   buffer.find('.') == std::string::npos) {
            continue;  // a thousands separator
        } else if (c == '.' && buffer.empty()) {
            continue;
        } else if (c == '.' && buffer.find('.') == std::string::npos && next_digit) {
            buffer += c;
        } else {
            flush();
        }
    }
    flush();
    return numbers;
}

std::size_t count_sentences(std::string_view text) {
    text = trim_unicode(text);
    if (text.empty()) return 0;
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '.' && text[i] != '!' && text[i] != '?') continue;
        std::size_t pos = i + 1;
        std::size_t spaces = 0;
        while (pos < text.size()) {
            std::size_t next = pos;
            if (!is_unicode_whitespace(decode_utf8(text, next))) break;
            pos = next;
            ++spaces;
        }
        if (spaces > 0 && starts_sentence(text, pos)) ++breaks;
    }
    return breaks + 1;
}

std::optional<std::string> normalize_tone(std::string_view text) {
    const std::string word = unicode_lower(trim_unicode(text));
    static const std::array<std::pair<std::string_view, std::array<std::string_view, 5>>, 3> tones{{
        {"good", {"good", "ok", "strong", "positive", ""}},
        {"warn", {"warn", "warning", "mixed", "neutral", "caution"}},
        {"bad", {"bad", "weak", "negative", "critical", ""}},
    }};
    if (word.empty()) return std::nullopt;
    for (const auto& [tone, words] : tones) {
        if (std::find(words.begin(), words.end(), word) != words.end()) return std::string(tone);
    }
    return std::nullopt;
}

std::optional<std::string> normalize_action(std::string_view text) {
    std::string word = unicode_lower(trim_unicode(text));
    std::replace_if(word.begin(), word.end(), [](char c) { return c == ' ' || c == '-' || c == '.'; },
                    '_');
    static constexpr std::array<std::string_view, 8> actions{
        "keywords", "names", "names_localize", "copy", "copy_localize",
        "screens",  "screens_localize", "store"};
    if (std::find(actions.begin(), actions.end(), word) != actions.end()) return word;
    return std::nullopt;
}

Result<AuditConclusionOut, std::string> decode_audit_conclusion(const nlohmann::json& value) {
    try {
        AuditConclusionOut out;
        out.headline = string_member(value, "headline");
        out.reason = string_member(value, "reason");
        for (const nlohmann::json& item : value.at("takeaways")) {
            AuditTakeawayOut takeaway{string_member(item, "text"), string_member(item, "tone"),
                                      string_member(item, "action"), {}};
            if (auto it = item.find("countries"); it != item.end()) {
                takeaway.countries = it->get<std::vector<std::string>>();
            }
            out.takeaways.push_back(std::move(takeaway));
        }
        return out;
    } catch (const std::exception& e) {
        return unexpected(std::string(e.what()));
    }
}

std::vector<std::string> check_audit_conclusion(
    const AuditConclusionOut& answer, const std::set<std::string>& facts_numbers,
    const std::optional<std::vector<std::string>>& allowed_countries) {
    std::vector<std::string> problems;
    const std::size_t words = word_count(answer.headline);
    if (words < 3 || words > 7) {
        problems.push_back("headline has " + std::to_string(words) + " words; write 3 to 7");
    }
    if (trim_unicode(answer.reason).empty() || count_sentences(answer.reason) >= 3) {
        problems.push_back("reason must be one or two sentences");
    }
    if (const std::size_t chars = char_count(answer.reason); chars > 400) {
        problems.push_back("reason has " + std::to_string(chars) +
                           " characters; keep it under 400 characters");
    }
    if (answer.takeaways.size() < kMinTakeaways) problems.push_back("write 3 to 6 takeaways");
    const std::size_t checked = std::min(answer.takeaways.size(), kMaxTakeaways);
    std::set<std::string> used = extract_numbers(answer.headline);
    used.merge(extract_numbers(answer.reason));
    for (std::size_t i = 0; i < checked; ++i) {
        const AuditTakeawayOut& takeaway = answer.takeaways[i];
        const std::string prefix = "takeaway " + std::to_string(i + 1);
        if (trim_unicode(takeaway.text).empty() || count_sentences(takeaway.text) >= 3) {
            problems.push_back(prefix + " must be one short sentence");
        }
        if (const std::size_t chars = char_count(takeaway.text); chars > 300) {
            problems.push_back(prefix + " has " + std::to_string(chars) +
                               " characters; keep it under 300 characters");
        }
        if (!normalize_tone(takeaway.tone)) {
            problems.push_back(prefix + ": tone must be one of good, warn, bad");
        }
        if (!normalize_action(takeaway.action)) {
            problems.push_back(prefix +
                               ": action must be one of keywords, names, names_localize, copy, "
                               "copy_localize, screens, screens_localize, store");
        }
        if (allowed_countries) {
            const bool all_allowed = std::all_of(
                takeaway.countries.begin(), takeaway.countries.end(), [&](const std::string& code) {
                    return std::any_of(allowed_countries->begin(), allowed_countries->end(),
                                       [&](const std::string& a) { return iequals_ascii(a, code); });
                });
            if (takeaway.countries.empty() || !all_allowed) {
                problems.push_back(prefix + ": countries must name codes from the facts");
            }
        }
        used.merge(extract_numbers(takeaway.text));
    }
    std::vector<std::string> unknown;
    for (const std::string& number : used) {
        if (!facts_numbers.contains(number)) unknown.push_back(number);
    }
    if (!unknown.empty()) {
        problems.push_back("only use numbers from the facts; not in them: " +
                           join_problems(unknown, ", "));
    }
    return problems;
}

Result<AuditConclusion, AiError> finish_audit_conclusion(
    const DomainOutcome<AuditConclusionOut>& outcome, const std::set<std::string>& facts_numbers,
    const std::optional<std::vector<std::string>>& allowed_countries) {
    AuditConclusionOut answer = outcome.answer;
    if (!outcome.problems.empty()) {
        std::vector<AuditTakeawayOut> kept;
        const std::size_t checked = std::min(answer.takeaways.size(), kMaxTakeaways);
        for (std::size_t i = 0; i < checked; ++i) {
            const AuditConclusionOut alone{answer.headline, answer.reason, {answer.takeaways[i]}};
            const auto problems = check_audit_conclusion(alone, facts_numbers, allowed_countries);
            if (std::all_of(problems.begin(), problems.end(),
                            [](const std::string& p) { return p.starts_with("write "); })) {
                kept.push_back(answer.takeaways[i]);
            }
        }
        answer.takeaways = std::move(kept);
        const auto remaining = check_audit_conclusion(answer, facts_numbers, allowed_countries);
        if (!remaining.empty()) {
            AiError error;
            error.kind = AiErrorKind::invalid_output;
            error.detail = redact(join_problems(remaining, "; "), 800);
            return unexpected(std::move(error));
        }
        log_event(LogLevel::info, kAuditTarget,
                  "audit conclusion kept without the takeaways that broke a rule",
                  {{"dropped", join_problems(outcome.problems, "; ")}});
    }
    AuditConclusion done;
    done.headline = std::string(trim_unicode(answer.headline));
    done.reason = std::string(trim_unicode(answer.reason));
    const std::size_t kept = std::min(answer.takeaways.size(), kMaxTakeaways);
    for (std::size_t i = 0; i < kept; ++i) {
        const AuditTakeawayOut& in = answer.takeaways[i];
        AuditTakeawayOut out;
        out.text = std::string(trim_unicode(in.text));
        out.tone = normalize_tone(in.tone).value_or("warn");
        out.action = normalize_action(in.action).value_or("keywords");
        for (const std::string& code : in.countries) {
            out.countries.push_back(ascii_lower(trim_unicode(code)));
        }
        done.takeaways.push_back(std::move(out));
    }
    return done;
}

TaskRequestParts build_audit_country_request(const PromptPack& pack, const PromptContext& context,
                                             std::string_view country, bool main_country,
                                             std::string_view facts,
                                             const std::optional<std::string>& note) {
    TaskRequestParts parts = audit_parts(pack, context);
    parts.user_prompt = render_prompt(
        pack, "audit.country.prompt",
        {{"country", std::string(country)},
         {"scope", raw_template(pack, main_country ? "audit.scope.main" : "audit.scope.other")},
         {"facts", wrap_data_block("audit_facts", facts)},
         {"note", owner_note_block(note)},
         {"rules", raw_template(pack, "audit.rules")}});
    parts.schema = audit_conclusion_schema(false);
    return parts;
}

TaskRequestParts build_audit_summary_request(const PromptPack& pack, const PromptContext& context,
                                             std::string_view country_results,
                                             const std::optional<std::string>& note) {
    TaskRequestParts parts = audit_parts(pack, context);
    parts.user_prompt = render_prompt(pack, "audit.summary.prompt",
                                      {{"facts", wrap_data_block("audit_countries", country_results)},
                                       {"note", owner_note_block(note)},
                                       {"rules", raw_template(pack, "audit.rules")}});
    parts.schema = audit_conclusion_schema(true);
    return parts;
}

}  // namespace vorlaquin::ai
