#include "vorlaquin/rules/store_words.hpp"

#include <algorithm>
#include <array>

#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {
namespace {

enum class WordList { store_name, owner_brand, apple_platform, google_platform };

struct SearchWord {
    std::string_view text;
    WordList list;
};

// The search list: store names, owner brand words, Apple then Google platform words. "apple"
// stands twice; the second is always hidden by the first.
constexpr std::array<SearchWord, 27> kSearchWords{{
    {"app store", WordList::store_name},       {"google play", WordList::store_name},
    {"play store", WordList::store_name},      {"apple", WordList::owner_brand},
    {"google", WordList::owner_brand},         {"apple", WordList::apple_platform},
    {"iphone", WordList::apple_platform},      {"ipad", WordList::apple_platform},
    {"ipod", WordList::apple_platform},        {"ios", WordList::apple_platform},
    {"ipados", WordList::apple_platform},      {"macos", WordList::apple_platform},
    {"watchos", WordList::apple_platform},     {"tvos", WordList::apple_platform},
    {"visionos", WordList::apple_platform},    {"apple watch", WordList::apple_platform},
    {"apple tv", WordList::apple_platform},    {"airpods", WordList::apple_platform},
    {"siri", WordList::apple_platform},        {"imessage", WordList::apple_platform},
    {"icloud", WordList::apple_platform},      {"facetime", WordList::apple_platform},
    {"android", WordList::google_platform},    {"android tv", WordList::google_platform},
    {"wear os", WordList::google_platform},    {"google tv", WordList::google_platform},
    {"chromecast", WordList::google_platform},
}};

constexpr std::array<std::string_view, 5> kEndorsementWords{"authorized", "certified", "official",
                                                            "approved", "endorsed"};

bool is_endorsement_word(std::string_view word) {
    return std::ranges::find(kEndorsementWords, word) != kEndorsementWords.end();
}

bool is_owner_brand(std::string_view word) {
    return word == "apple" || word == "google";
}

bool is_store_name(std::string_view word) {
    for (const auto& w : kSearchWords) {
        if (w.list == WordList::store_name && w.text == word) return true;
    }
    return false;
}

bool is_platform_word(std::string_view word) {
    for (const auto& w : kSearchWords) {
        if ((w.list == WordList::apple_platform || w.list == WordList::google_platform) &&
            w.text == word) {
            return true;
        }
    }
    return false;
}

// The singular words of each search entry, made once.
const std::array<std::vector<std::string>, kSearchWords.size()>& search_patterns() {
    static const auto patterns = [] {
        std::array<std::vector<std::string>, kSearchWords.size()> p;
        for (std::size_t i = 0; i < kSearchWords.size(); ++i) {
            p[i] = phrase_tokens(kSearchWords[i].text);
        }
        return p;
    }();
    return patterns;
}

struct Occurrence {
    std::size_t word;  // index into kSearchWords
    std::size_t start;
    std::size_t end;
};

bool scanned(Store store, ListingField field) {
    if (field == ListingField::title) return true;
    return store == Store::google ? field == ListingField::short_description
                                  : field == ListingField::subtitle;
}

bool shares_word(std::string_view a, std::string_view b) {
    const auto words = [](std::string_view s) {
        std::vector<std::string_view> out;
        std::size_t pos = 0;
        while (pos <= s.size()) {
            std::size_t space = s.find(' ', pos);
            if (space == std::string_view::npos) space = s.size();
            if (space > pos) out.push_back(s.substr(pos, space - pos));
            pos = space + 1;
        }
        return out;
    };
    for (auto x : words(a)) {
        for (auto y : words(b)) {
            if (x == y) return true;
        }
    }
    return false;
}

}  // namespace

std::vector<PlatformMention> find_platform_mentions(Store store, ListingField field,
                                                    std::string_view text) {
    std::vector<PlatformMention> result;
    if (!scanned(store, field)) return result;
    const std::vector<std::string> words = phrase_tokens(text);
    const std::size_t n = words.size();
    if (n == 0) return result;

    std::vector<Occurrence> occurrences;
    const auto& patterns = search_patterns();
    for (std::size_t w = 0; w < kSearchWords.size(); ++w) {
        const auto& pattern = patterns[w];
        if (pattern.empty() || pattern.size() > n) continue;
        for (std::size_t s = 0; s + pattern.size() <= n; ++s) {
            if (std::equal(pattern.begin(), pattern.end(), words.begin() + s)) {
                occurrences.push_back({w, s, s + pattern.size()});
            }
        }
    }
    std::ranges::stable_sort(occurrences, [](const Occurrence& a, const Occurrence& b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    });
    // In this order every kept occurrence starts at or before the next one, so the next one lies
    // inside a kept one exactly when it ends no later than the furthest kept end.
    std::vector<Occurrence> kept;
    std::size_t kept_end = 0;
    for (const auto& o : occurrences) {
        if (!kept.empty() && o.end <= kept_end) continue;
        kept.push_back(o);
        kept_end = std::max(kept_end, o.end);
    }

    const auto add = [&](PlatformMentionKind kind, std::string mention) {
        const bool seen = std::ranges::any_of(
            result, [&](const PlatformMention& m) { return m.text == mention; });
        if (!seen) result.push_back({kind, std::move(mention)});
    };
    const auto word_of = [](const Occurrence& o) { return kSearchWords[o.word].text; };

    for (const auto& o : kept) {
        if (kSearchWords[o.word].list == WordList::store_name) {
            add(PlatformMentionKind::store_name, std::string(word_of(o)));
        }
    }
    for (const auto& o : kept) {
        const std::string_view w = word_of(o);
        if (o.start > 0 && (is_endorsement_word(words[o.start - 1]) ||
                            (words[o.start - 1] == "by" && is_owner_brand(w)))) {
            add(PlatformMentionKind::endorsement, words[o.start - 1] + " " + std::string(w));
        } else if (o.end < n && is_endorsement_word(words[o.end])) {
            add(PlatformMentionKind::endorsement, std::string(w) + " " + words[o.end]);
        }
    }
    if (field == ListingField::title && !kept.empty() && kept.front().start == 0 &&
        !is_store_name(word_of(kept.front()))) {
        if (is_owner_brand(words[0])) {
            add(PlatformMentionKind::leading_owner_brand, words[0]);
        } else {
            add(PlatformMentionKind::platform_word, std::string(word_of(kept.front())));
        }
    }
    if (store == Store::apple) {
        for (const auto& o : kept) {
            if (is_platform_word(word_of(o))) {
                add(PlatformMentionKind::platform_word, std::string(word_of(o)));
            }
        }
    }

    std::vector<std::string> claims;
    for (const auto& m : result) {
        if (m.kind == PlatformMentionKind::store_name ||
            m.kind == PlatformMentionKind::endorsement) {
            claims.push_back(m.text);
        }
    }
    std::erase_if(result, [&](const PlatformMention& m) {
        if (m.kind != PlatformMentionKind::leading_owner_brand &&
            m.kind != PlatformMentionKind::platform_word) {
            return false;
        }
        return std::ranges::any_of(claims,
                                   [&](const std::string& c) { return shares_word(m.text, c); });
    });
    return result;
}

}  // namespace vorlaquin::rules
