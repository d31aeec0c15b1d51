// listing_text_error and listing_text_warning, and the finding texts they share.
#include <algorithm>

#include "actions/texts.hpp"
#include "vorlaquin/rules/listing_actions.hpp"

namespace vorlaquin::rules {
namespace {

using Kind = ListingCheckKind;
using Group = std::vector<const CopyFinding*>;

constexpr std::size_t kListedAtMost = 8;

std::string quoted_words(const std::vector<std::string>& words) {
    std::vector<std::string> quoted;
    for (const auto& w : words) quoted.push_back("\"" + w + "\"");
    return texts::and_list(quoted);
}

std::string_view verb_phrase(Kind kind) {
    switch (kind) {
        case Kind::over_limit:
            return "Shorten the";
        case Kind::short_field:
            return "Use more of the";
        case Kind::keyword_room:
            return "Fill the";
        case Kind::repeated_word:
            return "Remove repeated words from the";
        case Kind::plural_duplicate:
            return "Keep one form of a word in the";
        case Kind::space_after_comma:
        case Kind::empty_keyword_entry:
            return "Tidy the commas in the";
        case Kind::wasted_word:
            return "Remove wasted words from the";
        case Kind::competitor_brand:
            return "Take other apps' names out of the";
        case Kind::no_tracked_phrase:
            return "Put one of your phrases in the";
        case Kind::no_hook:
        case Kind::no_call_to_action:
            return "Improve the";
        case Kind::platform_name:
            return "Remove the store or platform name from the";
        case Kind::promotional_claim:
            return "Remove the ranking or price claim from the";
    }
    return "Improve the";
}

struct MergedGroup {
    ListingField field;
    Kind kind;
    std::vector<std::pair<const ListingFindings*, Group>> members;
};

NextAction warning_action(Store store, const MergedGroup& group) {
    const std::size_t m = group.members.size();
    std::size_t n = 0;
    std::vector<std::string> locales;
    std::vector<std::string> words;
    bool has_main = false;
    for (const auto& [listing, findings] : group.members) {
        n += findings.size();
        locales.push_back(listing->locale);
        has_main = has_main || listing->primary;
        for (const CopyFinding* f : findings) {
            for (const auto& w : f->words) {
                if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
            }
        }
    }
    const ListingFindings& first_listing = *group.members.front().first;
    const CopyFinding& first = *group.members.front().second.front();
    const std::string where = m == 1 ? first_listing.locale : std::to_string(m) + " languages";

    NextAction action;
    action.rule = "listing_text_warning";
    action.key = action_key("", finding_key(group.field, group.kind));
    action.title = listing_text_title(store, group.kind, group.field, where);
    action.why = finding_message(store, first);
    if (m >= 2) {
        action.why += " The same is in " + std::to_string(m) + " languages.";
    } else if (n == 2) {
        action.why += " There is 1 more like it.";
    } else if (n >= 3) {
        action.why += " There are " + std::to_string(n - 1) + " more like it.";
    }
    action.evidence = {{m == 1 ? "Language" : "Languages", join_at_most_eight(locales)},
                       {"Field", std::string(field_label(store, group.field))}};
    if (!words.empty()) action.evidence.push_back({"Words", join_at_most_eight(words)});
    action.metric = count_metric("Findings", n);
    action.locale = first_listing.locale;
    action.target = StudioTarget{};
    action.value = has_main ? 0.5 : 0.25;
    action.urgency = 0.3;
    action.confidence = 0.6;
    return action;
}

NextAction error_action(Store store, const ListingFindings& listing, const Group& group) {
    const CopyFinding& first = *group.front();
    const std::size_t n = group.size();
    std::vector<std::string> all_words;
    for (const CopyFinding* f : group) {
        all_words.insert(all_words.end(), f->words.begin(), f->words.end());
    }
    const std::vector<std::string> words = dedup_adjacent(all_words);

    NextAction action;
    action.rule = "listing_text_error";
    action.key = action_key(listing.locale, finding_key(first.field, first.kind));
    action.title = listing_text_title(store, first.kind, first.field, listing.locale);
    action.why = finding_message(store, first);
    if (n > 1) {
        action.why += std::string(" There ") + (n - 1 == 1 ? "is " : "are ") +
                      std::to_string(n - 1) + " more like it.";
    }
    action.evidence = {{"Language", listing.locale},
                       {"Field", std::string(field_label(store, first.field))}};
    if (!words.empty()) action.evidence.push_back({"Words", texts::joined(words, ", ")});
    action.metric = count_metric("Findings", n);
    action.locale = listing.locale;
    action.target = StudioTarget{};
    action.value = listing.primary ? 1.0 : 0.5;
    action.urgency = 1.0;
    action.confidence = 0.9;
    return action;
}

}  // namespace

std::string_view field_label(Store store, ListingField field) {
    const bool play = store == Store::google;
    switch (field) {
        case ListingField::title:
            return play ? "title" : "name";
        case ListingField::subtitle:
            return "subtitle";
        case ListingField::keywords:
            return "keyword field";
        case ListingField::short_description:
            return "short description";
        case ListingField::description:
            return play ? "full description" : "description";
        case ListingField::promotional_text:
            return "promotional text";
    }
    return "";
}

std::string finding_key(ListingField field, ListingCheckKind kind) {
    return std::string(listing_field_wire_name(field)) + "|" +
           std::string(listing_check_kind_name(kind));
}

std::vector<const ListingFindings*> primary_listing_first(
    const std::vector<ListingFindings>& listings) {
    std::vector<const ListingFindings*> ordered;
    for (const auto& l : listings) ordered.push_back(&l);
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](const ListingFindings* l) { return l->primary; });
    return ordered;
}

std::vector<std::vector<const CopyFinding*>> group_findings(
    const std::vector<CopyFinding>& findings, ListingCheckLevel level) {
    std::vector<Group> groups;
    for (const auto& f : findings) {
        if (f.level != level) continue;
        const auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
            return g.front()->field == f.field && g.front()->kind == f.kind;
        });
        if (it == groups.end()) {
            groups.push_back({&f});
        } else {
            it->push_back(&f);
        }
    }
    return groups;
}

std::string join_at_most_eight(const std::vector<std::string>& items) {
    const std::size_t shown = std::min(items.size(), kListedAtMost);
    std::string out =
        texts::joined({items.begin(), items.begin() + static_cast<std::ptrdiff_t>(shown)}, ", ");
    if (items.size() > kListedAtMost) {
        out += " and " + std::to_string(items.size() - kListedAtMost) + " more";
    }
    return out;
}

std::string finding_message(Store store, const CopyFinding& finding) {
    const std::string field(field_label(store, finding.field));
    const std::string words = quoted_words(finding.words);
    const bool singular = finding.words.size() < 2;
    const std::uint32_t count = finding.count.value_or(0);
    const std::uint32_t limit = field_limit(finding.field);
    switch (finding.kind) {
        case Kind::over_limit:
            return std::to_string(count) + " characters, " +
                   std::to_string(count >= limit ? count - limit : 0) + " over the limit of " +
                   std::to_string(limit) + ".";
        case Kind::short_field:
            return "Only " + std::to_string(count) + " of " + std::to_string(limit) +
                   " characters (under " +
                   std::to_string(finding.field == ListingField::short_description ? 40 : 15) +
                   "); there is room for another phrase.";
        case Kind::keyword_room:
            return std::to_string(count) + " of " + std::to_string(limit) +
                   " characters unused; add more words people search.";
        case Kind::repeated_word: {
            const std::string is = singular ? "is" : "are";
            if (!finding.other || *finding.other == finding.field) {
                return words + " " + is + " used more than once in the " + field +
                       "; once is enough.";
            }
            return words + " " + is + " already in the " +
                   std::string(field_label(store, *finding.other)) +
                   "; the store counts a word once, so the repeat only takes room.";
        }
        case Kind::plural_duplicate: {
            const auto word = [&](std::size_t i) {
                return i < finding.words.size() ? finding.words[i] : std::string{};
            };
            const std::string where =
                finding.other ? std::string(field_label(store, *finding.other)) : field;
            return "\"" + word(0) + "\" and \"" + word(1) + "\" (in the " + where +
                   ") are one word to the store; keep one form.";
        }
        case Kind::space_after_comma:
            return "Spaces after commas use characters; write word,word.";
        case Kind::empty_keyword_entry:
            return "Two commas in a row leave an empty entry; remove one.";
        case Kind::wasted_word:
            return singular
                       ? words + " takes room for nothing: the store matches or skips it anyway."
                       : words + " take room for nothing: the store matches or skips them anyway.";
        case Kind::competitor_brand:
            return singular
                       ? words + " is another app's name; stores refuse listings that use it."
                       : words + " are other apps' names; stores refuse listings that use them.";
        case Kind::no_tracked_phrase:
            return "The " + field + " holds none of your phrases or their words.";
        case Kind::no_hook:
            return "The first line names none of your phrases; open with what the app does for the "
                   "reader.";
        case Kind::no_call_to_action:
            return "No call to action; end by inviting the reader to download or try the app.";
        case Kind::platform_name:
            if (finding.level == ListingCheckLevel::error) {
                return words + " in the " + field +
                       " names a store or claims its endorsement; store review refuses that.";
            }
            return words + " in the " + field +
                   " names a platform; store review sometimes questions that.";
        case Kind::promotional_claim:
            return words + " in the " + field +
                   " is a ranking or price claim; Google Play refuses it.";
    }
    return {};
}

std::string listing_text_title(Store store, ListingCheckKind kind, ListingField field,
                               std::string_view where) {
    return std::string(verb_phrase(kind)) + " " + std::string(field_label(store, field)) + " in " +
           std::string(where);
}

std::vector<NextAction> detect_listing_text_errors(const RuleInputs& inputs) {
    std::vector<NextAction> actions;
    for (const auto& listing : inputs.listing_findings) {
        for (const Group& group : group_findings(listing.findings, ListingCheckLevel::error)) {
            actions.push_back(error_action(inputs.store, listing, group));
        }
    }
    return actions;
}

std::vector<NextAction> detect_listing_text_warnings(const RuleInputs& inputs) {
    std::vector<MergedGroup> merged;
    for (const ListingFindings* listing : primary_listing_first(inputs.listing_findings)) {
        for (Group& group : group_findings(listing->findings, ListingCheckLevel::warning)) {
            const ListingField field = group.front()->field;
            const Kind kind = group.front()->kind;
            auto it = std::find_if(merged.begin(), merged.end(), [&](const MergedGroup& g) {
                return g.field == field && g.kind == kind;
            });
            if (it == merged.end()) {
                merged.push_back({field, kind, {}});
                it = merged.end() - 1;
            }
            it->members.emplace_back(listing, std::move(group));
        }
    }
    std::vector<NextAction> actions;
    for (const auto& group : merged) actions.push_back(warning_action(inputs.store, group));
    return actions;
}

std::optional<ActionMetric> listing_findings_metric(const std::vector<ListingFindings>& listings,
                                                    const ActionKey& key, ListingCheckLevel level) {
    bool any_listing = false;
    std::uint64_t count = 0;
    for (const auto& listing : listings) {
        if (!key.market.empty() && normalize_key(listing.locale) != key.market) continue;
        any_listing = true;
        for (const auto& f : listing.findings) {
            if (f.level == level && finding_key(f.field, f.kind) == key.subject) ++count;
        }
    }
    if (!key.market.empty() && !any_listing) return std::nullopt;
    return count_metric("Findings", count);
}

std::optional<ActionMetric> listing_text_error_metric(const RuleInputs& inputs,
                                                      const ActionKey& key) {
    return listing_findings_metric(inputs.listing_findings, key, ListingCheckLevel::error);
}

std::optional<ActionMetric> listing_text_warning_metric(const RuleInputs& inputs,
                                                        const ActionKey& key) {
    return listing_findings_metric(inputs.listing_findings, key, ListingCheckLevel::warning);
}

}  // namespace vorlaquin::rules
