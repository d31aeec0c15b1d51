#include "vorlaquin/ai/structured.hpp"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {

namespace {

constexpr std::string_view kStructuredTarget = "ai::structured";
constexpr std::string_view kEmptyReply = "the reply was empty";
constexpr std::string_view kNoObject = "the reply did not contain a JSON object";
constexpr std::string_view kFence = "```";

// The parsed object of `text`, when the whole text is one.
std::optional<nlohmann::json> parse_object(std::string_view text) {
    nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}

std::optional<nlohmann::json> fenced_object(std::string_view text) {
    std::size_t index = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t fence = text.find(kFence, start);
        const std::size_t end = fence == std::string_view::npos ? text.size() : fence;
        if (index % 2 == 1) {
            std::string_view block = text.substr(start, end - start);
            if (const std::size_t line_end = block.find('\n'); line_end != std::string_view::npos) {
                // The opening line names the language ("json") unless the object starts on it.
                const std::string_view first = trim_unicode(block.substr(0, line_end));
                if (first.empty() || first.front() != '{') block.remove_prefix(line_end + 1);
            }
            if (auto value = parse_object(trim_unicode(block))) return value;
        }
        if (fence == std::string_view::npos) return std::nullopt;
        start = fence + kFence.size();
        ++index;
    }
}

// The scanner that pairs braces: outside a string, inside one, or just after a backslash in one.
enum ScanState : std::uint8_t { kOutside = 0, kInString = 1, kEscaped = 2 };

ScanState next_state(ScanState state, char c) {
    switch (state) {
        case kOutside:
            return c == '"' ? kInString : kOutside;
        case kInString:
            if (c == '\\') return kEscaped;
            return c == '"' ? kOutside : kInString;
        case kEscaped:
            return kInString;
    }
    return kOutside;
}

// For every "{" of `text`, the position of its matching "}" as a scan that starts at that "{"
// finds it (braces inside strings do not count); npos when there is none. Each scan would walk to
// the end of the text in a reply full of unmatched braces, so the answers are computed backwards
// once: closes[q][p] is where a scan that enters position p in state q with one brace open closes
// it. A scan is always outside a string right after a "}" it counted.
std::vector<std::size_t> matching_braces(std::string_view text) {
    const std::size_t n = text.size();
    constexpr std::size_t kNone = std::string_view::npos;
    std::vector<std::size_t> closes[3];
    for (auto& row : closes) row.assign(n + 1, kNone);
    for (std::size_t p = n; p-- > 0;) {
        const char c = text[p];
        for (std::uint8_t q = 0; q < 3; ++q) {
            const auto state = static_cast<ScanState>(q);
            std::size_t& out = closes[q][p];
            if (state == kOutside && c == '}') {
                out = p;
            } else if (state == kOutside && c == '{') {
                const std::size_t inner = closes[kOutside][p + 1];
                out = inner == kNone ? kNone : closes[kOutside][inner + 1];
            } else {
                out = closes[next_state(state, c)][p + 1];
            }
        }
    }
    std::vector<std::size_t> matches(n, kNone);
    for (std::size_t p = 0; p < n; ++p) {
        if (text[p] == '{') matches[p] = closes[kOutside][p + 1];
    }
    return matches;
}

// A brace group can only be an object when its first token is a member name or its end.
bool may_be_object(std::string_view span) {
    std::size_t i = 1;
    while (i < span.size() &&
           (span[i] == ' ' || span[i] == '\t' || span[i] == '\n' || span[i] == '\r')) {
        ++i;
    }
    return i < span.size() && (span[i] == '"' || span[i] == '}');
}

std::optional<nlohmann::json> brace_group_object(std::string_view text) {
    const std::vector<std::size_t> matches = matching_braces(text);
    for (std::size_t p = 0; p < text.size(); ++p) {
        if (text[p] != '{' || matches[p] == std::string_view::npos) continue;
        const std::string_view span = text.substr(p, matches[p] - p + 1);
        if (!may_be_object(span)) continue;
        if (auto value = parse_object(span)) return value;
    }
    return std::nullopt;
}

std::string problem_lines(const ProblemList& problems) {
    std::string out;
    for (const std::string& problem : problems) {
        if (!out.empty()) out += '\n';
        out += "- " + problem;
    }
    return out;
}

std::string joined(const ProblemList& problems) {
    std::string out;
    for (const std::string& problem : problems) {
        if (!out.empty()) out += "; ";
        out += problem;
    }
    return out;
}

std::string problems_field(const ProblemList& problems) {
    nlohmann::json list = problems;
    return to_compact_json(list);
}

// The schema-valid value of a reply, or its problems.
Result<nlohmann::json, ProblemList> checked_value(const AiAnswer& reply, const AiRequest& request) {
    auto value = extract_answer_value(reply);
    if (!value) return value;
    static const nlohmann::json kAnySchema = nlohmann::json::object();
    ProblemList problems = validate_answer(*value, request.schema ? *request.schema : kAnySchema);
    if (!problems.empty()) return unexpected(std::move(problems));
    return value;
}

bool is_blank_reply(const AiAnswer& reply) {
    return !reply.json && trim_unicode(reply.text).empty();
}

}  // namespace

Result<nlohmann::json, ProblemList> extract_answer_value(const AiAnswer& reply) {
    if (reply.json) return *reply.json;
    const std::string_view text = trim_unicode(reply.text);
    if (text.empty()) return unexpected(ProblemList{std::string(kEmptyReply)});
    if (auto value = parse_object(text)) return std::move(*value);
    if (auto value = fenced_object(text)) return std::move(*value);
    if (auto value = brace_group_object(text)) return std::move(*value);
    return unexpected(ProblemList{std::string(kNoObject)});
}

std::string previous_answer_text(const AiAnswer& reply) {
    const std::string text = reply.json ? to_compact_json(*reply.json) : reply.text;
    return std::string(truncate_chars(text, kPreviousAnswerChars));
}

AiRequest build_repair_request(const AiRequest& request, std::string_view previous_answer,
                               const ProblemList& problems) {
    AiRequest repair = request;
    repair.prompt = request.prompt +
                    "\n\n---\nYour previous answer can't be used yet. Problems found:\n" +
                    problem_lines(problems) + "\n\nPrevious answer:\n<previous_answer>\n" +
                    std::string(previous_answer) +
                    "\n</previous_answer>\n\nProduce a corrected answer to the original task. Fix "
                    "every problem listed, keep everything that was already fine, and reply with "
                    "only the JSON object. Any notes or explanation in it must describe the "
                    "corrected answer, not the previous one.";
    return repair;
}

AiError unusable_answer_error(AiProviderId provider, const ProblemList& problems) {
    return AiError{redact(joined(problems), kDetailChars), false, AiErrorKind::invalid_output,
                   provider};
}

Result<nlohmann::json, AiError> ask_structured(const AiProvider& provider, const AiRequest& request,
                                               std::stop_token cancel) {
    const AiAnswer first = VQ_TRY(provider.run(request, cancel));
    auto value = checked_value(first, request);
    if (value) return std::move(*value);
    log_event(LogLevel::debug, kStructuredTarget, "structured output invalid, asking for repair",
              {{"provider", std::string(provider_kind_name(provider_kind_of(provider.id())))},
               {"problems", problems_field(value.error())}});
    const AiRequest repair =
        build_repair_request(request, previous_answer_text(first), value.error());
    const AiAnswer second = VQ_TRY(provider.run(repair, cancel));
    auto repaired = checked_value(second, request);
    if (repaired) return std::move(*repaired);
    AiError error = unusable_answer_error(provider.id(), repaired.error());
    if (is_blank_reply(second)) error.kind = AiErrorKind::empty_answer;
    return unexpected(std::move(error));
}

Result<DomainPick, AiError> ask_domain_rounds(const AiProvider& provider, const AiRequest& request,
                                              std::stop_token cancel, const RoundReader& read) {
    const std::string provider_name(provider_kind_name(provider_kind_of(provider.id())));
    auto decode_error = [&](const std::string& text) {
        return AiError{redact("decode: " + text, kDetailChars), false, AiErrorKind::invalid_output,
                       provider.id()};
    };
    const nlohmann::json first = VQ_TRY(ask_structured(provider, request, cancel));
    auto first_problems = read(first, 0);
    if (!first_problems) return unexpected(decode_error(first_problems.error()));
    if (first_problems->empty()) return DomainPick{0, {}};
    log_event(LogLevel::debug, kStructuredTarget, "domain check failed, asking for repair",
              {{"provider", provider_name}, {"problems", problems_field(*first_problems)}});

    const AiRequest repair = build_repair_request(request, to_compact_json(first), *first_problems);
    Result<DomainPick, AiError> second = [&]() -> Result<DomainPick, AiError> {
        const nlohmann::json value = VQ_TRY(ask_structured(provider, repair, cancel));
        auto problems = read(value, 1);
        if (!problems) return unexpected(decode_error(problems.error()));
        return DomainPick{1, std::move(*problems)};
    }();
    if (second) return second;
    const AiErrorKind kind = second.error().kind;
    if (kind != AiErrorKind::invalid_output && kind != AiErrorKind::empty_answer) return second;
    log_event(LogLevel::debug, kStructuredTarget, "repair unusable, keeping the first answer",
              {{"provider", provider_name}, {"error", ai_error_message(second.error())}});
    return DomainPick{0, std::move(*first_problems)};
}

}  // namespace vorlaquin::ai
