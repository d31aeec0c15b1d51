// negative_review_theme and unreplied_negative_reviews, with the review-theme building blocks.
#include <algorithm>
#include <cmath>
#include <set>

#include <unicode/uchar.h>

#include "actions/texts.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/rules/text_match.hpp"
#include "vorlaquin/rules/action_rules.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {
namespace {

using std::chrono::days;

constexpr int kReviewWindowDays = 30;
constexpr std::size_t kThemeMaxWords = 3;
constexpr std::size_t kThemeMaxCandidates = 40;
constexpr std::uint32_t kThemeMinCount = 3;
constexpr std::size_t kMaxThemes = 3;
constexpr std::size_t kMaxThemeMarkets = 5;

bool is_apostrophe(char32_t c) {
    return c == U'\'' || c == U'\u2019';
}

bool is_word_char(char32_t c) {
    if (c < 0x80) {
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
               c == U'\'';
    }
    if (is_apostrophe(c)) return true;
    const auto ch = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(ch, UCHAR_ALPHABETIC)) return true;
    const auto type = static_cast<UCharCategory>(u_charType(ch));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_clause_break(char32_t c) {
    switch (c) {
        case U'\t':
        case U'\n':
        case U'\r':
        case U'!':
        case U'"':
        case U'(':
        case U')':
        case U',':
        case U'.':
        case U':':
        case U';':
        case U'?':
        case U'\u2026':
        case U'\uFF01':
        case U'\uFF0C':
        case U'\uFF1A':
        case U'\uFF1B':
        case U'\uFF1F':
        case U'\u3001':
        case U'\u3002':
            return true;
        default:
            return false;
    }
}

std::string_view trim_apostrophes(std::string_view word) {
    const auto apostrophe_at_front = [&] {
        return word.starts_with('\'') || word.starts_with("\u2019");
    };
    while (apostrophe_at_front()) word.remove_prefix(word.starts_with('\'') ? 1 : 3);
    while (word.ends_with('\'') || word.ends_with("\u2019")) {
        word.remove_suffix(word.ends_with('\'') ? 1 : 3);
    }
    return word;
}

bool only_ascii_digits(std::string_view word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> singular_folded_words(std::string_view text) {
    const std::vector<std::string> words = folded_words(text);
    return singular_words(words);
}

std::string concat(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += w;
    return out;
}

std::size_t word_count(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), ' ')) + 1;
}

// Count descending, then words descending, then text ascending.
template <typename Pair>
void sort_by_strength(std::vector<Pair>& items, auto count_of) {
    std::stable_sort(items.begin(), items.end(), [&](const Pair& a, const Pair& b) {
        const std::size_t ca = count_of(a);
        const std::size_t cb = count_of(b);
        if (ca != cb) return ca > cb;
        const std::size_t wa = word_count(a.first);
        const std::size_t wb = word_count(b.first);
        if (wa != wb) return wa > wb;
        return a.first < b.first;
    });
}

std::string theme_markets(Store store, const std::vector<const ReviewInput*>& bad,
                          const std::vector<std::size_t>& mentions) {
    std::map<std::string, std::size_t> per_territory;
    for (const std::size_t i : mentions) {
        if (bad[i]->territory) ++per_territory[*bad[i]->territory];
    }
    std::vector<std::pair<std::string, std::size_t>> ordered(per_territory.begin(),
                                                             per_territory.end());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < std::min(ordered.size(), kMaxThemeMarkets); ++i) {
        names.push_back(market_display_name(store, ordered[i].first));
    }
    return texts::joined(names, ", ");
}

NextAction theme_action(const RuleInputs& inputs, const std::vector<const ReviewInput*>& bad,
                        const std::string& theme, const std::vector<std::size_t>& mentions) {
    const std::size_t m = mentions.size();
    const std::size_t total = bad.size();
    NextAction action;
    action.rule = "negative_review_theme";
    action.key = action_key("", fold_text(theme));
    action.title = "Look into '" + theme + "' in your bad reviews";
    action.why = std::to_string(m) + " of the " + std::to_string(total) +
                 " reviews with 1 or 2 stars in the last " + std::to_string(kReviewWindowDays) +
                 " days mention it.";
    action.evidence = {
        {"Bad reviews that mention it", std::to_string(m) + " of " + std::to_string(total)},
        {"Period", "Last " + std::to_string(kReviewWindowDays) + " days"}};
    const std::string markets = theme_markets(inputs.store, bad, mentions);
    if (!markets.empty()) action.evidence.push_back({"Markets", markets});
    action.metric = count_metric("Bad reviews that mention it", m);
    action.phrase = theme;
    action.target = ReviewsTarget{std::nullopt, theme, true, false};
    const double md = static_cast<double>(m);
    action.value = std::clamp(md / 10.0, 0.2, 1.0);
    action.urgency = 0.5 + 0.5 * md / static_cast<double>(std::max<std::size_t>(total, 1));
    action.confidence = std::clamp(md * 0.125, 0.4, 0.9);
    return action;
}

NextAction unreplied_action(const RuleInputs& inputs, const std::string& market,
                            const std::vector<const ReviewInput*>& reviews) {
    Day oldest = reviews.front()->day;
    for (const ReviewInput* r : reviews) oldest = std::min(oldest, r->day);
    const std::size_t count = reviews.size();
    const long long age = texts::days_between(oldest, inputs.today);
    const bool whole_app = market.empty();

    NextAction action;
    action.rule = "unreplied_negative_reviews";
    action.key = action_key(market, "unreplied");
    action.title =
        "Reply to bad reviews in " +
        (whole_app ? std::string("your app") : market_display_name(inputs.store, market));
    action.why = std::to_string(count) + " reviews with 1 or 2 stars from the last " +
                 std::to_string(kReviewWindowDays) +
                 " days have no reply. A reply shows other people you listen, and the reviewer "
                 "may update the rating.";
    action.evidence = {{"Without a reply", std::to_string(count)},
                       {"Oldest waiting", std::to_string(age) + " days"}};
    action.metric = count_metric("Bad reviews without a reply", count);
    if (!whole_app) action.country = market;
    action.target = ReviewsTarget{whole_app ? std::nullopt : std::optional<std::string>(market),
                                  std::nullopt, true, true};
    action.value = std::clamp(static_cast<double>(count) / 15.0, 0.15, 0.6);
    action.urgency = std::clamp(static_cast<double>(age) / 60.0 + 0.5, 0.5, 0.8);
    action.confidence = 0.9;
    return action;
}

}  // namespace

std::vector<std::string> review_words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t start = pos;
        std::size_t end = pos;
        while (end < text.size()) {
            std::size_t next = end;
            if (!is_word_char(decode_utf8(text, next))) break;
            end = next;
        }
        if (end == start) {
            decode_utf8(text, pos);
            continue;
        }
        pos = end;
        const std::string_view word = trim_apostrophes(text.substr(start, end - start));
        if (word.empty() || fold_text(word).empty()) continue;
        words.emplace_back(word);
    }
    return words;
}

bool phrase_in_text(std::string_view text, std::string_view phrase) {
    const std::vector<std::string> needle = singular_folded_words(phrase);
    if (needle.empty()) return false;
    const std::vector<std::string> words = singular_folded_words(text);
    if (has_asian_script(concat(needle))) {
        return concat(words).find(concat(needle)) != std::string::npos;
    }
    return std::search(words.begin(), words.end(), needle.begin(), needle.end()) != words.end();
}

void collect_review_phrases(ThemeCandidates& candidates, std::string_view text,
                            std::size_t max_words,
                            const std::vector<std::string>& edge_stop_words) {
    const auto edge_ok = [&](const std::string& word) {
        if (is_generic_word(word)) return false;
        const std::string folded = fold_text(word);
        return std::find(edge_stop_words.begin(), edge_stop_words.end(), folded) ==
               edge_stop_words.end();
    };
    const auto word_ok = [](const std::string& word) {
        if (only_ascii_digits(word)) return false;
        return char_count(word) >= 3 || has_asian_script(word);
    };

    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = pos;
        while (end < text.size()) {
            std::size_t next = end;
            if (is_clause_break(decode_utf8(text, next))) break;
            end = next;
        }
        const std::vector<std::string> words =
            review_words(normalize_key(text.substr(pos, end - pos)));
        const std::size_t longest = std::min(words.size(), max_words);
        for (std::size_t len = 1; len <= longest; ++len) {
            for (std::size_t first = 0; first + len <= words.size(); ++first) {
                const auto begin = words.begin() + static_cast<std::ptrdiff_t>(first);
                const auto stop = begin + static_cast<std::ptrdiff_t>(len);
                if (!std::all_of(begin, stop, word_ok)) continue;
                if (!edge_ok(*begin) || !edge_ok(*(stop - 1))) continue;
                std::vector<std::string> run(begin, stop);
                std::string written = texts::joined(run, " ");
                std::string key = fold_text(written);
                candidates.try_emplace(std::move(key), std::move(written));
            }
        }
        if (end >= text.size()) break;
        decode_utf8(text, end);
        pos = end;
    }
}

std::vector<std::pair<std::string, std::uint32_t>> drop_contained_themes(
    const std::vector<CountedTheme>& candidates) {
    std::vector<std::pair<std::string, std::uint32_t>> survivors;
    for (const auto& c : candidates) {
        const std::string framed = " " + c.key + " ";
        const bool contained =
            std::any_of(candidates.begin(), candidates.end(), [&](const auto& o) {
                return o.count == c.count && o.key.size() > c.key.size() &&
                       (" " + o.key + " ").find(framed) != std::string::npos;
            });
        if (!contained) survivors.emplace_back(most_common_key(c.forms), c.count);
    }
    return survivors;
}

std::vector<std::pair<std::string, std::vector<std::size_t>>> themes_with_mentions(
    const std::vector<std::pair<std::string, std::uint32_t>>& themes,
    const std::vector<std::string_view>& texts, std::size_t minimum) {
    std::vector<std::pair<std::string, std::vector<std::size_t>>> out;
    for (const auto& [theme, count] : themes) {
        std::vector<std::size_t> mentions;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (phrase_in_text(texts[i], theme)) mentions.push_back(i);
        }
        if (mentions.size() >= minimum) out.emplace_back(theme, std::move(mentions));
    }
    return out;
}

bool word_sets_nested(std::string_view a, std::string_view b) {
    const std::vector<std::string> wa = singular_folded_words(a);
    const std::vector<std::string> wb = singular_folded_words(b);
    if (wa.empty() || wb.empty()) return true;
    const auto all_in = [](const std::vector<std::string>& x, const std::vector<std::string>& y) {
        return std::all_of(x.begin(), x.end(), [&](const std::string& w) {
            return std::find(y.begin(), y.end(), w) != y.end();
        });
    };
    return all_in(wa, wb) || all_in(wb, wa);
}

void sort_themes_by_count(std::vector<std::pair<std::string, std::uint32_t>>& themes) {
    std::stable_sort(themes.begin(), themes.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return a.first < b.first;
    });
}

std::vector<const ReviewInput*> recent_bad_reviews(const RuleInputs& inputs) {
    const Day from = inputs.today - days(kReviewWindowDays);
    std::vector<const ReviewInput*> bad;
    for (const auto& review : inputs.reviews) {
        if (review.rating <= 2 && review.day >= from) bad.push_back(&review);
    }
    return bad;
}

std::vector<NextAction> detect_review_themes(const RuleInputs& inputs) {
    const std::vector<const ReviewInput*> bad = recent_bad_reviews(inputs);
    if (bad.size() < kThemeMinCount) return {};
    const auto threshold = std::max<std::size_t>(
        3, static_cast<std::size_t>(std::ceil(0.2 * static_cast<double>(bad.size()))));

    std::vector<std::string> stop_words =
        with_folded_phrases(ThemeOptions{{}, kThemeMaxWords, kThemeMaxCandidates, kThemeMinCount},
                            inputs.review_words)
            .words;
    std::sort(stop_words.begin(), stop_words.end());
    stop_words.erase(std::unique(stop_words.begin(), stop_words.end()), stop_words.end());

    std::map<std::string, CountedTheme> counted;
    for (const ReviewInput* review : bad) {
        ThemeCandidates candidates;
        collect_review_phrases(candidates, review->text, kThemeMaxWords, stop_words);
        for (const auto& [key, written] : candidates) {
            CountedTheme& theme = counted[key];
            theme.key = key;
            ++theme.count;
            ++theme.forms[written];
        }
    }
    std::vector<CountedTheme> frequent;
    for (auto& [key, theme] : counted) {
        if (theme.count >= kThemeMinCount) frequent.push_back(std::move(theme));
    }

    auto survivors = drop_contained_themes(frequent);
    sort_by_strength(survivors, [](const auto& p) { return static_cast<std::size_t>(p.second); });
    if (survivors.size() > kThemeMaxCandidates) survivors.resize(kThemeMaxCandidates);

    std::vector<std::string_view> texts;
    for (const ReviewInput* review : bad) texts.push_back(review->text);
    auto mentioned = themes_with_mentions(survivors, texts, threshold);
    sort_by_strength(mentioned, [](const auto& p) { return p.second.size(); });

    std::vector<NextAction> actions;
    std::vector<std::string> chosen;
    for (const auto& [theme, mentions] : mentioned) {
        if (chosen.size() >= kMaxThemes) break;
        const bool overlaps = std::any_of(chosen.begin(), chosen.end(), [&t = theme](const auto& c) {
            return word_sets_nested(t, c);
        });
        if (overlaps) continue;
        chosen.push_back(theme);
        actions.push_back(theme_action(inputs, bad, theme, mentions));
    }
    return actions;
}

std::optional<ActionMetric> review_theme_metric(const RuleInputs& inputs, const ActionKey& key) {
    std::uint64_t mentions = 0;
    for (const ReviewInput* review : recent_bad_reviews(inputs)) {
        if (phrase_in_text(review->text, key.subject)) ++mentions;
    }
    return count_metric("Bad reviews that mention it", mentions);
}

std::map<std::string, std::vector<const ReviewInput*>> unreplied_by_market(
    const RuleInputs& inputs) {
    std::map<std::string, std::vector<const ReviewInput*>> by_market;
    for (const ReviewInput* review : recent_bad_reviews(inputs)) {
        if (review->replied) continue;
        const bool whole_app = inputs.store == Store::google || !review->territory;
        by_market[whole_app ? std::string{} : fold_text(*review->territory)].push_back(review);
    }
    return by_market;
}

std::vector<NextAction> detect_unreplied_reviews(const RuleInputs& inputs) {
    if (!inputs.can_reply) return {};
    std::vector<NextAction> actions;
    for (const auto& [market, reviews] : unreplied_by_market(inputs)) {
        if (reviews.size() >= 2) actions.push_back(unreplied_action(inputs, market, reviews));
    }
    return actions;
}

std::optional<ActionMetric> unreplied_reviews_metric(const RuleInputs& inputs,
                                                     const ActionKey& key) {
    const auto by_market = unreplied_by_market(inputs);
    const auto it = by_market.find(key.market);
    return count_metric("Bad reviews without a reply",
                        it == by_market.end() ? 0 : it->second.size());
}

}  // namespace vorlaquin::rules
