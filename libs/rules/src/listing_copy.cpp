#include "vorlaquin/rules/listing_copy.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/rules/brands.hpp"
#include "vorlaquin/rules/field_issues.hpp"
#include "vorlaquin/rules/repeated_words.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {
namespace {

using Kind = ListingCheckKind;
using Level = ListingCheckLevel;
using F = ListingField;

constexpr std::array<std::string_view, 14> kKindNames{
    "over_limit",          "short_field",      "keyword_room",
    "repeated_word",       "plural_duplicate", "space_after_comma",
    "empty_keyword_entry", "wasted_word",      "competitor_brand",
    "no_tracked_phrase",   "no_hook",          "no_call_to_action",
    "platform_name",       "promotional_claim"};

constexpr std::array<std::string_view, 3> kLevelNames{"error", "warning", "suggestion"};

struct ShortFieldMinimum {
    Store store;
    ListingField field;
    std::size_t minimum;
};
constexpr std::array<ShortFieldMinimum, 4> kShortFieldMinimums{{
    {Store::apple, F::title, 15},
    {Store::apple, F::subtitle, 15},
    {Store::google, F::title, 15},
    {Store::google, F::short_description, 40},
}};

constexpr std::size_t kKeywordFieldLimit = 100;
constexpr std::size_t kHookChars = 170;

// Call-to-action stems per language, already folded; a stem may hold several words and its last
// word matches as a prefix.
struct CallToActionRow {
    std::array<std::string_view, 2> languages;
    std::array<std::string_view, 7> stems;
};
constexpr std::array<CallToActionRow, 10> kCallToActionWords{{
    {{"en"}, {"download", "install", "try", "start", "join", "subscribe", "sign up"}},
    {{"de"}, {"herunterlad", "lade", "installier", "probier", "teste", "starte", "jetzt"}},
    {{"fr"}, {"telecharg", "install", "essai", "essaye", "commence", "rejoin", "demarr"}},
    {{"es"}, {"descarg", "instal", "prueba", "empieza", "comienza", "unete"}},
    {{"it"}, {"scarica", "installa", "prova", "inizia", "unisciti"}},
    {{"pt"}, {"baixe", "baixa", "instal", "experimente", "comece", "junte"}},
    {{"nl"}, {"download", "installeer", "probeer", "begin", "start"}},
    {{"da"}, {"download", "hent", "installer", "prov", "kom i gang", "start"}},
    {{"sv"}, {"ladda", "installera", "prova", "borja", "starta"}},
    {{"nb", "no"}, {"last ned", "installer", "prov", "kom i gang", "start"}},
}};

const CallToActionRow* call_to_action_row(std::string_view language) {
    for (const auto& row : kCallToActionWords) {
        for (std::string_view code : row.languages) {
            if (!code.empty() && code == language) return &row;
        }
    }
    return nullptr;
}

std::uint32_t saturate(std::size_t n) {
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

std::optional<std::string_view> present_trimmed(const Listing& listing, ListingField field) {
    const auto& text = listing_field_text(listing, field);
    if (!text) return std::nullopt;
    return trim_unicode(*text);
}

CopyFinding finding(ListingField field, Level level, Kind kind) {
    return CopyFinding{.field = field, .level = level, .kind = kind};
}

void add_field_issues(const Listing& listing, Store store, std::vector<CopyFinding>& out) {
    for (auto& issue : listing_field_issues(store, listing)) {
        if (auto* over = std::get_if<OverLimitIssue>(&issue)) {
            auto f = finding(over->field, Level::error, Kind::over_limit);
            f.count = saturate(over->chars);
            out.push_back(std::move(f));
        } else if (std::holds_alternative<SpaceAfterCommaIssue>(issue)) {
            out.push_back(finding(F::keywords, Level::warning, Kind::space_after_comma));
        } else if (std::holds_alternative<EmptyKeywordEntryIssue>(issue)) {
            out.push_back(finding(F::keywords, Level::warning, Kind::empty_keyword_entry));
        } else if (auto* mention = std::get_if<PlatformMentionIssue>(&issue)) {
            const bool refused = mention->kind == PlatformMentionKind::store_name ||
                                 mention->kind == PlatformMentionKind::endorsement;
            auto f = finding(mention->field, refused ? Level::error : Level::warning,
                             Kind::platform_name);
            f.words.push_back(std::move(mention->text));
            out.push_back(std::move(f));
        } else if (auto* claim = std::get_if<PromotionalClaimIssue>(&issue)) {
            auto f = finding(F::title, Level::error, Kind::promotional_claim);
            f.words.push_back(std::move(claim->word));
            out.push_back(std::move(f));
        }
        // Unused fields give no finding; repeats are found below their own way.
    }
}

void add_short_fields(const Listing& listing, Store store, std::vector<CopyFinding>& out) {
    for (const auto& row : kShortFieldMinimums) {
        if (row.store != store) continue;
        const auto text = present_trimmed(listing, row.field);
        if (!text || text->empty() || has_asian_script(*text)) continue;
        const std::size_t chars = char_count(*text);
        if (chars < row.minimum) {
            auto f = finding(row.field, Level::suggestion, Kind::short_field);
            f.count = saturate(chars);
            out.push_back(std::move(f));
        }
    }
}

void add_keyword_room(const Listing& listing, const CopyContext& context,
                      std::vector<CopyFinding>& out) {
    const auto text = present_trimmed(listing, F::keywords);
    if (!text || text->empty()) return;
    const std::size_t chars = char_count(*text);
    const std::size_t room = chars > kKeywordFieldLimit ? 0 : kKeywordFieldLimit - chars;
    const std::size_t minimum = std::max<std::uint32_t>(context.min_keyword_room, 1);
    if (room >= minimum) {
        auto f = finding(F::keywords, Level::warning, Kind::keyword_room);
        f.count = saturate(room);
        out.push_back(std::move(f));
    }
}

void add_repeats(const Listing& listing, Store store, bool english, std::vector<CopyFinding>& out) {
    RepeatedWords found;
    if (store == Store::apple) {
        constexpr std::array<F, 3> fields{F::title, F::subtitle, F::keywords};
        found = find_repeated_words(listing, fields, english);
    } else {
        for (F field : {F::title, F::short_description}) {
            auto part = find_repeated_words(listing, std::span(&field, 1), english);
            std::ranges::move(part.repeats, std::back_inserter(found.repeats));
            std::ranges::move(part.plurals, std::back_inserter(found.plurals));
        }
    }
    const auto level = [&](F field) {
        return store == Store::apple || field == F::title ? Level::warning : Level::suggestion;
    };
    const std::size_t first_repeat = out.size();
    for (auto& repeat : found.repeats) {
        auto group = std::find_if(out.begin() + static_cast<std::ptrdiff_t>(first_repeat),
                                  out.end(), [&](const CopyFinding& f) {
                                      return f.field == repeat.field && f.other == repeat.other;
                                  });
        if (group == out.end()) {
            auto f = finding(repeat.field, level(repeat.field), Kind::repeated_word);
            f.other = repeat.other;
            out.push_back(std::move(f));
            group = out.end() - 1;
        }
        group->words.push_back(std::move(repeat.word));
    }
    for (auto& pair : found.plurals) {
        auto f = finding(pair.field, level(pair.field), Kind::plural_duplicate);
        f.other = pair.other;
        f.words = {std::move(pair.later), std::move(pair.earlier)};
        out.push_back(std::move(f));
    }
}

void add_wasted_words(const Listing& listing, const CopyContext& context,
                      std::vector<CopyFinding>& out) {
    const auto text = present_trimmed(listing, F::keywords);
    if (!text || text->empty()) return;
    std::vector<std::string> filler;
    for (const auto& word : context.keyword_filler_words) {
        std::ranges::move(phrase_tokens(word), std::back_inserter(filler));
    }
    const auto generic = generic_set();
    auto f = finding(F::keywords, Level::warning, Kind::wasted_word);
    for (auto& word : split_copy_words(*text)) {
        const std::string singular = singularize(word.folded);
        const bool wasted = (generic && generic->contains_token(singular)) ||
                            std::ranges::find(filler, singular) != filler.end();
        if (wasted && std::ranges::find(f.words, word.written) == f.words.end()) {
            f.words.push_back(std::move(word.written));
        }
    }
    if (!f.words.empty()) out.push_back(std::move(f));
}

bool holds_term(const std::unordered_set<std::string_view>& tokens, const std::string& joined,
                const std::string& term) {
    if (has_asian_script(term)) return joined.find(term) != std::string::npos;
    return tokens.contains(term);
}

void add_untracked_fields(const Listing& listing, Store store,
                          const std::vector<std::string>& terms, std::vector<CopyFinding>& out) {
    const auto fields = store_fields(store).first(3);
    std::string earlier;
    bool any_earlier = false;
    for (F field : fields) {
        const auto text = present_trimmed(listing, field);
        if (!text || text->empty()) continue;
        std::vector<std::string> candidates;
        if (store == Store::google || !any_earlier) {
            candidates = terms;
        } else {
            const auto tokens = phrase_tokens(earlier);
            std::string joined;
            for (const auto& t : tokens) joined += t;
            const std::unordered_set<std::string_view> token_set(tokens.begin(), tokens.end());
            for (const auto& term : terms) {
                if (!holds_term(token_set, joined, term)) candidates.push_back(term);
            }
        }
        if (!candidates.empty() && !contains_any_term(*text, candidates)) {
            out.push_back(finding(field, Level::warning, Kind::no_tracked_phrase));
        }
        if (any_earlier) earlier.push_back(' ');
        earlier.append(*text);
        any_earlier = true;
    }
}

// The first line with content, cut to its first characters (not trimmed before the cut).
std::string_view description_opening(std::string_view description) {
    std::size_t pos = 0;
    while (pos <= description.size()) {
        std::size_t end = description.find('\n', pos);
        if (end == std::string_view::npos) end = description.size();
        std::string_view line = description.substr(pos, end - pos);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!trim_unicode(line).empty()) return truncate_chars(line, kHookChars);
        pos = end + 1;
    }
    return {};
}

bool has_call_to_action(const std::vector<std::string>& words, const CallToActionRow& row) {
    for (std::string_view stem : row.stems) {
        if (stem.empty()) continue;
        std::vector<std::string_view> parts;
        std::size_t pos = 0;
        while (pos <= stem.size()) {
            std::size_t space = stem.find(' ', pos);
            if (space == std::string_view::npos) space = stem.size();
            if (space > pos) parts.push_back(stem.substr(pos, space - pos));
            pos = space + 1;
        }
        if (parts.empty() || words.size() < parts.size()) continue;
        for (std::size_t start = 0; start + parts.size() <= words.size(); ++start) {
            bool run = true;
            for (std::size_t i = 0; i + 1 < parts.size() && run; ++i) {
                run = words[start + i] == parts[i];
            }
            if (run &&
                std::string_view(words[start + parts.size() - 1]).starts_with(parts.back())) {
                return true;
            }
        }
    }
    return false;
}

std::size_t field_rank(Store store, ListingField field) {
    const auto fields = store_fields(store);
    const auto it = std::ranges::find(fields, field);
    return static_cast<std::size_t>(it - fields.begin());  // unused fields rank after all
}

}  // namespace

std::string_view listing_check_kind_name(ListingCheckKind kind) {
    return kKindNames[static_cast<std::size_t>(kind)];
}

std::optional<ListingCheckKind> parse_listing_check_kind(std::string_view name) {
    const auto it = std::ranges::find(kKindNames, name);
    if (it == kKindNames.end()) return std::nullopt;
    return static_cast<ListingCheckKind>(it - kKindNames.begin());
}

std::string_view listing_check_level_name(ListingCheckLevel level) {
    return kLevelNames[static_cast<std::size_t>(level)];
}

std::optional<ListingCheckLevel> parse_listing_check_level(std::string_view name) {
    const auto it = std::ranges::find(kLevelNames, name);
    if (it == kLevelNames.end()) return std::nullopt;
    return static_cast<ListingCheckLevel>(it - kLevelNames.begin());
}

ListingCheck with_message(const CopyFinding& f, std::string message) {
    return ListingCheck{f.field, f.level, f.kind, f.words, f.count, f.other, std::move(message)};
}

void to_json(nlohmann::ordered_json& json, const ListingCheck& check) {
    json = nlohmann::ordered_json::object();
    json["field"] = listing_field_wire_name(check.field);
    json["level"] = listing_check_level_name(check.level);
    json["kind"] = listing_check_kind_name(check.kind);
    json["words"] = check.words;
    json["count"] = check.count ? nlohmann::ordered_json(*check.count) : nullptr;
    json["other"] =
        check.other ? nlohmann::ordered_json(listing_field_wire_name(*check.other)) : nullptr;
    json["message"] = check.message;
}

std::string locale_language_code(std::string_view locale) {
    return ascii_lower(locale.substr(0, locale.find_first_of("-_")));
}

bool locales_match(std::string_view a, std::string_view b) {
    if (iequals_ascii(a, b)) return true;
    const auto has_region = [](std::string_view locale) {
        return locale.find_first_of("-_") != std::string_view::npos;
    };
    if (has_region(a) && has_region(b)) return false;
    return locale_language_code(a) == locale_language_code(b);
}

std::vector<CopyFinding> check_listing_copy(const Listing& listing, const CopyContext& context) {
    const Store store = context.store;
    const std::string language = locale_language_code(listing.locale);
    std::vector<CopyFinding> out;

    add_field_issues(listing, store, out);
    add_short_fields(listing, store, out);
    if (store == Store::apple) add_keyword_room(listing, context, out);
    add_repeats(listing, store, language == "en", out);
    if (store == Store::apple) add_wasted_words(listing, context, out);
    std::ranges::move(find_competitor_brands(context, listing), std::back_inserter(out));

    const auto terms = tracked_terms(context.tracked_phrases);
    if (!terms.empty()) add_untracked_fields(listing, store, terms, out);

    const auto description = present_trimmed(listing, F::description);
    if (description && !description->empty()) {
        if (!terms.empty() && !contains_any_term(description_opening(*description), terms)) {
            out.push_back(finding(F::description, Level::suggestion, Kind::no_hook));
        }
        if (const auto* row = call_to_action_row(language)) {
            if (!has_call_to_action(folded_words(*description), *row)) {
                out.push_back(finding(F::description, Level::suggestion, Kind::no_call_to_action));
            }
        }
    }

    std::ranges::stable_sort(out, [&](const CopyFinding& a, const CopyFinding& b) {
        const auto ra = field_rank(store, a.field);
        const auto rb = field_rank(store, b.field);
        if (ra != rb) return ra < rb;
        return a.level < b.level;
    });
    return out;
}

}  // namespace vorlaquin::rules
