#include "vorlaquin/rules/field_issues.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {
namespace {

// Price and ranking claims that Google Play refuses in a title; "#1" is looked for besides them.
constexpr std::array<std::string_view, 8> kClaimWords{"best", "top",  "free",     "number one",
                                                      "no 1", "sale", "discount", "cheap"};
constexpr std::string_view kNumberOne = "#1";

std::string concatenation(const std::vector<std::string>& words) {
    std::string joined;
    for (const auto& w : words) joined += w;
    return joined;
}

bool contains_words(const std::vector<std::string>& text, const std::vector<std::string>& phrase) {
    if (phrase.empty() || text.empty()) return false;
    const std::string phrase_joined = concatenation(phrase);
    if (has_asian_script(phrase_joined)) {
        return concatenation(text).find(phrase_joined) != std::string::npos;
    }
    return std::search(text.begin(), text.end(), phrase.begin(), phrase.end()) != text.end();
}

void check_limits(Store store, const Listing& listing, std::vector<FieldIssue>& issues) {
    for (ListingField field : kListingFields) {
        const auto& text = listing_field_text(listing, field);
        if (!text) continue;
        if (!store_uses_field(store, field)) {
            issues.emplace_back(NotUsedByStoreIssue{field});
            continue;
        }
        const std::size_t chars = char_count(*text);
        if (chars > field_limit(field)) {
            issues.emplace_back(OverLimitIssue{field, chars, field_limit(field)});
        }
    }
}

void check_keyword_format(const std::string& keywords, std::vector<FieldIssue>& issues) {
    std::vector<std::string_view> entries;
    std::size_t pos = 0;
    while (true) {
        const std::size_t comma = keywords.find(',', pos);
        entries.push_back(std::string_view(keywords).substr(
            pos, comma == std::string::npos ? std::string::npos : comma - pos));
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    const bool space_after_comma =
        entries.size() >= 2 && std::any_of(entries.begin() + 1, entries.end(),
                                           [](std::string_view e) { return e.starts_with(' '); });
    if (space_after_comma) issues.emplace_back(SpaceAfterCommaIssue{});
    const bool empty_entry =
        !trim_unicode(keywords).empty() &&
        std::ranges::any_of(entries, [](std::string_view e) { return trim_unicode(e).empty(); });
    if (empty_entry) issues.emplace_back(EmptyKeywordEntryIssue{});
}

void check_repeats(const Listing& listing, std::vector<FieldIssue>& issues) {
    const auto generic = generic_set();
    std::unordered_map<std::string, ListingField> first_seen;
    std::unordered_set<std::string> reported;
    for (ListingField field :
         {ListingField::title, ListingField::subtitle, ListingField::keywords}) {
        const auto& text = listing_field_text(listing, field);
        if (!text) continue;
        std::unordered_set<std::string> in_field;
        for (auto& token : phrase_tokens(*text)) {
            if (generic && generic->contains_token(token)) continue;
            const bool inside = field == ListingField::keywords && in_field.contains(token);
            std::optional<ListingField> other;
            if (const auto it = first_seen.find(token);
                it != first_seen.end() && it->second != field) {
                other = it->second;
            } else if (inside) {
                other = ListingField::keywords;
            }
            if (other && !reported.contains(token)) {
                reported.insert(token);
                issues.emplace_back(RepeatedWordIssue{field, token, *other});
            }
            first_seen.try_emplace(token, field);
            in_field.insert(std::move(token));
        }
    }
}

void check_claims(const std::string& title, std::vector<FieldIssue>& issues) {
    const auto words = phrase_tokens(title);
    for (std::string_view claim : kClaimWords) {
        if (contains_words(words, phrase_tokens(claim))) {
            issues.emplace_back(PromotionalClaimIssue{ListingField::title, std::string(claim)});
        }
    }
    if (title.find(kNumberOne) != std::string::npos) {
        issues.emplace_back(PromotionalClaimIssue{ListingField::title, std::string(kNumberOne)});
    }
}

}  // namespace

ListingField issue_field(const FieldIssue& issue) {
    return std::visit([](const auto& i) { return i.field; }, issue);
}

bool contains_phrase_words(std::string_view text, std::string_view phrase) {
    return contains_words(phrase_tokens(text), phrase_tokens(phrase));
}

std::vector<FieldIssue> listing_field_issues(Store store, const Listing& listing) {
    std::vector<FieldIssue> issues;
    check_limits(store, listing, issues);
    if (store == Store::apple && listing.keywords) check_keyword_format(*listing.keywords, issues);
    if (store == Store::apple) check_repeats(listing, issues);
    const ListingField second_name =
        store == Store::google ? ListingField::short_description : ListingField::subtitle;
    for (ListingField field : {ListingField::title, second_name}) {
        const auto& text = listing_field_text(listing, field);
        if (!text) continue;
        for (auto& mention : find_platform_mentions(store, field, *text)) {
            issues.emplace_back(PlatformMentionIssue{field, mention.kind, std::move(mention.text)});
        }
    }
    if (store == Store::google && listing.title) check_claims(*listing.title, issues);
    return issues;
}

}  // namespace vorlaquin::rules
