#include "vorlaquin/engine/optimizer/compose_rationale.hpp"

#include <algorithm>
#include <limits>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::engine {
namespace {

bool sentence_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool recommends(std::string_view sentence) {
    return ascii_lower(sentence).find("recommend") != std::string::npos;
}

bool mentions_number(std::span<const OptionMention> mentions, std::uint64_t number) {
    return std::any_of(mentions.begin(), mentions.end(),
                       [&](const OptionMention& m) { return m.number == number; });
}

bool numbered_from_zero(std::string_view text, std::size_t recommended) {
    for (const OptionMention& mention : option_mentions(text)) {
        if (mention.number == 0) return true;
    }
    for (std::string_view sentence : split_sentences(text)) {
        if (!recommends(sentence)) continue;
        const std::vector<OptionMention> mentions = option_mentions(sentence);
        if (mentions_number(mentions, recommended) && !mentions_number(mentions, recommended + 1)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<OptionMention> option_mentions(std::string_view text) {
    const std::string lower = ascii_lower(text);
    std::vector<OptionMention> mentions;
    constexpr std::string_view word = "option";
    for (std::size_t at = lower.find(word); at != std::string::npos;
         at = lower.find(word, at + word.size())) {
        std::size_t pos = at + word.size();
        if (pos < lower.size() && lower[pos] == 's') ++pos;
        const std::size_t gap = pos;
        while (pos < lower.size() && (lower[pos] == ' ' || lower[pos] == '#')) ++pos;
        if (pos == gap) continue;
        const std::size_t start = pos;
        std::uint64_t value = 0;
        bool fits = true;
        while (pos < lower.size() && lower[pos] >= '0' && lower[pos] <= '9') {
            const auto digit = static_cast<std::uint64_t>(lower[pos] - '0');
            if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) fits = false;
            value = value * 10 + digit;
            ++pos;
        }
        if (pos == start || !fits) continue;
        mentions.push_back({start, pos, value});
    }
    return mentions;
}

std::vector<std::string_view> split_sentences(std::string_view text) {
    std::vector<std::string_view> sentences;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '.' && c != '!' && c != '?') continue;
        if (i + 1 < text.size() && !sentence_space(text[i + 1])) continue;
        sentences.push_back(trim_ascii(text.substr(start, i + 1 - start)));
        start = i + 1;
    }
    const std::string_view rest = trim_ascii(text.substr(std::min(start, text.size())));
    if (!rest.empty()) sentences.push_back(rest);
    return sentences;
}

std::optional<std::string> renumber_sentence(std::string_view sentence, bool numbered_from_zero,
                                             std::span<const std::size_t> kept, std::size_t base) {
    if (recommends(sentence)) return std::nullopt;
    const std::vector<OptionMention> mentions = option_mentions(sentence);
    std::string out(sentence);
    for (auto it = mentions.rbegin(); it != mentions.rend(); ++it) {
        if (!numbered_from_zero && it->number == 0) return std::nullopt;
        const std::uint64_t index = numbered_from_zero ? it->number : it->number - 1;
        const auto found = std::find(kept.begin(), kept.end(), index);
        if (found == kept.end()) return std::nullopt;
        const auto position = static_cast<std::size_t>(found - kept.begin());
        out.replace(it->start, it->end - it->start, std::to_string(base + position + 1));
    }
    return out;
}

std::string clean_rationale(std::string_view rationale, std::span<const std::size_t> kept,
                            std::size_t base, std::size_t recommended) {
    const bool from_zero = numbered_from_zero(rationale, recommended);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= rationale.size()) {
        const std::size_t end = std::min(rationale.find('\n', start), rationale.size());
        const std::string_view line = rationale.substr(start, end - start);
        start = end + 1;
        if (trim_unicode(line).empty()) {
            if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
            continue;
        }
        std::string joined;
        for (std::string_view sentence : split_sentences(line)) {
            if (auto kept_sentence = renumber_sentence(sentence, from_zero, kept, base)) {
                if (!joined.empty()) joined += ' ';
                joined += *kept_sentence;
            }
        }
        if (!trim_unicode(joined).empty()) lines.push_back(std::move(joined));
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::string out;
    for (const std::string& line : lines) {
        if (&line != lines.data()) out += '\n';
        out += line;
    }
    return out;
}

}  // namespace vorlaquin::engine
