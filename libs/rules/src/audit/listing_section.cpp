#include <algorithm>
#include <array>
#include <map>

#include "audit/audit_internal.hpp"
#include "token_presence.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/rules/brands.hpp"
#include "vorlaquin/rules/store_words.hpp"
#include "vorlaquin/rules/text_match.hpp"

namespace vorlaquin::rules {

std::uint32_t count_phrase_occurrences(const TextIndex& text, std::string_view phrase) {
    const auto words = phrase_tokens(phrase);
    if (words.empty()) return 0;
    std::uint64_t count = 0;
    if (has_asian_script(phrase)) {
        std::string needle;
        for (const auto& w : words) needle += w;
        for (auto at = text.joined.find(needle); at != std::string::npos;
             at = text.joined.find(needle, at + needle.size())) {
            ++count;
        }
        return audit::saturating_u32(count);
    }
    const auto& tokens = text.tokens;
    for (std::size_t i = 0; i + words.size() <= tokens.size(); ++i) {
        if (std::equal(words.begin(), words.end(),
                       tokens.begin() + static_cast<std::ptrdiff_t>(i))) {
            ++count;
        }
    }
    return audit::saturating_u32(count);
}

std::optional<std::size_t> has_phrase_tokens(std::span<const std::string> words,
                                             std::string_view phrase) {
    if (has_asian_script(phrase)) return std::nullopt;
    const auto run = phrase_tokens(phrase);
    if (run.empty()) return std::nullopt;
    const auto it = std::search(words.begin(), words.end(), run.begin(), run.end());
    if (it == words.end()) return std::nullopt;
    return static_cast<std::size_t>(it - words.begin());
}

namespace audit {
namespace {

using Text = std::optional<std::string>;

std::string_view or_empty(const Text& text) {
    return text ? std::string_view(*text) : "";
}

bool blank(const Text& text) {
    return !text || trim_unicode(*text).empty();
}

struct Word {
    std::string text;
    double weight = 0;
};

// Each phrase's demand spread evenly over its terms, heaviest first, then by text.
std::vector<Word> word_demand(std::span<const DemandEntry> demand) {
    std::map<std::string, double, std::less<>> weights;
    for (const auto& entry : demand) {
        const auto terms = phrase_terms(entry.phrase);
        if (terms.empty()) continue;
        const double share = static_cast<double>(entry.demand) / static_cast<double>(terms.size());
        for (const auto& term : terms) weights[term] += share;
    }
    std::vector<Word> words;
    for (auto& [text, weight] : weights) words.push_back({text, weight});
    std::stable_sort(words.begin(), words.end(),
                     [](const Word& a, const Word& b) { return a.weight > b.weight; });
    return words;
}

std::vector<std::string> cut(std::vector<std::string> list, std::uint64_t max) {
    list.resize(first_n(list.size(), max));
    return list;
}

// A word can carry a field when it is long enough to mean something on its own.
bool countable_term(std::string_view term) {
    return char_count(term) >= 2 || has_asian_script(term) ||
           std::any_of(term.begin(), term.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::uint64_t floor_words(double floor) {
    if (!(floor > 0.0)) return 0;
    if (floor >= 1.8e19) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(floor);
}

struct Head {
    const DemandEntry* entry = nullptr;
    AuditHeadPosition position = AuditHeadPosition::at_start;
    double value = 0;  // 0..1
};

Head head_of(std::string_view name, std::span<const DemandEntry> demand, const NameTables& t) {
    Head head;
    if (demand.empty() || demand.front().demand == 0) return head;
    const auto words = phrase_tokens(name);
    std::size_t lead = 0;
    while (lead < words.size() && is_generic_word(words[lead])) ++lead;
    if (lead == words.size()) lead = 0;
    const TextIndex index = index_text(name);
    for (const auto& entry : demand) {
        if (!contains_phrase_terms(index, entry.phrase)) continue;
        head.entry = &entry;
        if (const auto at = has_phrase_tokens(words, entry.phrase)) {
            head.position = *at <= lead ? AuditHeadPosition::at_start : AuditHeadPosition::later;
        } else {
            head.position = has_asian_script(entry.phrase) ? AuditHeadPosition::at_start
                                                           : AuditHeadPosition::scattered;
        }
        const double share = head.position == AuditHeadPosition::at_start ? t.at_start
                             : head.position == AuditHeadPosition::later  ? t.later
                                                                          : t.scattered;
        head.value = static_cast<double>(entry.demand) / demand.front().demand * share;
        return head;
    }
    return head;
}

// The searched words a field carries, judged on the top words (at least `floor` of them).
AuditField score_field(ListingField field, std::string_view text, double floor,
                       std::span<const Word> words, std::uint64_t max_words,
                       std::optional<double> head_blend, double coverage_share) {
    const auto terms = phrase_terms(text);
    const auto countable =
        static_cast<std::uint64_t>(std::count_if(terms.begin(), terms.end(), countable_term));
    const std::size_t k = first_n(words.size(), std::max(floor_words(floor), countable));
    const TextIndex index = index_text(text);
    double demand = 0, held = 0;
    AuditField out{.field = field};
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < k; ++i) {
        demand += words[i].weight;
        if (holds_exact(index, words[i].text)) {
            held += words[i].weight;
            out.holds.push_back(words[i].text);
        } else {
            missing.push_back(words[i].text);
        }
    }
    out.missing = cut(std::move(missing), max_words);
    const double coverage = demand > 0.0 ? std::min(held / demand, 1.0) : 1.0;
    const double score =
        head_blend ? coverage * coverage_share + *head_blend * (1.0 - coverage_share) : coverage;
    out.score = to_score(score);
    return out;
}

// A Google Play description scored by the credit each of its top phrases earns.
template <class Credit>
void score_by_phrases(AuditField& field, std::span<const DemandEntry* const> top, Credit credit,
                      std::uint64_t max_words) {
    double demand = 0, earned = 0;
    std::vector<std::string> missing;
    for (const DemandEntry* entry : top) {
        const double c = credit(*entry);
        demand += entry->demand;
        earned += entry->demand * c;
        if (c > 0.0) {
            field.holds.push_back(entry->phrase);
        } else {
            missing.push_back(entry->phrase);
        }
    }
    field.missing = cut(std::move(missing), max_words);
    if (demand > 0.0) field.score = to_score(earned / demand);
}

class IssueList {
  public:
    explicit IssueList(std::uint64_t max_words) : max_words_(max_words) {}

    AuditIssue& add(AuditIssueKind kind, AuditSeverity severity, ListingField field,
                    AuditActionId action) {
        AuditIssue issue;
        issue.kind = kind;
        issue.severity = severity;
        issue.field = field;
        issue.action = action;
        issues_.push_back(std::move(issue));
        return issues_.back();
    }

    void add_words(AuditIssueKind kind, ListingField field, AuditActionId action,
                   std::vector<std::string> words) {
        AuditIssue& issue = add(kind, AuditSeverity::warn, field, action);
        issue.count = saturating_u32(words.size());
        issue.words = cut(std::move(words), max_words_);
    }

    void add_phrase(AuditIssueKind kind, AuditSeverity severity, const DemandEntry& entry,
                    bool flag) {
        AuditIssue& issue = add(kind, severity, ListingField::title, AuditActionId::names);
        issue.phrase = entry.phrase;
        issue.demand = entry.demand;
        issue.flag = flag;
    }

    std::vector<AuditIssue>& items() { return issues_; }

  private:
    std::uint64_t max_words_;
    std::vector<AuditIssue> issues_;
};

void name_issue(IssueList& issues, std::span<const DemandEntry> demand, const Head& head) {
    if (demand.empty()) return;
    if (head.entry == nullptr) {
        issues.add(AuditIssueKind::name_no_phrase, AuditSeverity::bad, ListingField::title,
                   AuditActionId::names);
    } else if (head.entry->phrase != demand.front().phrase) {
        issues.add_phrase(AuditIssueKind::name_not_top_phrase, AuditSeverity::warn, *head.entry,
                          head.position != AuditHeadPosition::at_start);
    } else if (head.position != AuditHeadPosition::at_start) {
        issues.add_phrase(AuditIssueKind::name_starts_elsewhere, AuditSeverity::warn, *head.entry,
                          false);
    }
}

void top_phrase_issue(IssueList& issues, std::span<const DemandEntry> demand,
                      std::string_view first_field, std::string_view second_field,
                      const Text& flag_field) {
    if (demand.empty()) return;
    const std::array<std::optional<std::string_view>, 2> fields{first_field, second_field};
    if (contains_phrase_terms(index_texts(fields), demand.front().phrase)) return;
    const bool flag =
        flag_field && contains_phrase_terms(index_text(*flag_field), demand.front().phrase);
    issues.add_phrase(AuditIssueKind::top_phrase_missing, AuditSeverity::bad, demand.front(), flag);
}

void device_issue(IssueList& issues, Store store, ListingField field, const Text& text) {
    if (!text) return;
    const auto mentions = find_platform_mentions(store, field, *text);
    if (mentions.empty()) return;
    std::vector<std::string> words;
    bool flag = false;
    for (const auto& m : mentions) {
        words.push_back(m.text);
        flag = flag || m.kind == PlatformMentionKind::store_name ||
               m.kind == PlatformMentionKind::endorsement;
    }
    issues.add_words(AuditIssueKind::device_words, field, AuditActionId::names, std::move(words));
    issues.items().back().flag = flag;
}

void brand_issues(IssueList& issues, const AuditScoreInput& input,
                  std::span<const DemandEntry> demand, const CompetitorSet& competitors) {
    CopyContext context;
    for (const auto& entry : demand) context.tracked_phrases.push_back(entry.phrase);
    context.competitor_brands = competitors.brands;
    context.own_names = competitors.own_names;
    context.store = input.store;
    for (auto& finding : find_competitor_brands(context, *input.listing)) {
        const auto action =
            finding.field == ListingField::description ? AuditActionId::copy : AuditActionId::names;
        issues.add_words(AuditIssueKind::competitor_brand, finding.field, action,
                         std::move(finding.words));
    }
}

void keyword_issues(IssueList& issues, const Listing& l, std::span<const Word> words,
                    const IssueTables& t) {
    if (!l.keywords || words.empty()) return;
    const std::array<std::optional<std::string_view>, 2> name_fields{or_empty(l.title),
                                                                     or_empty(l.subtitle)};
    const TextIndex name = index_texts(name_fields);
    const auto tokens = phrase_tokens(*l.keywords);
    std::vector<std::string> repeated, ignored, unmatched;
    const auto has = [](const std::vector<std::string>& list, std::string_view w) {
        return std::find(list.begin(), list.end(), w) != list.end();
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        const bool asian = has_asian_script(token);
        const bool in_name =
            asian ? name.joined.find(token) != std::string::npos : has(name.tokens, token);
        const bool earlier =
            std::find(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(i), token) !=
            tokens.begin() + static_cast<std::ptrdiff_t>(i);
        if (in_name || earlier) {
            if (!has(repeated, token)) repeated.push_back(token);
        } else if (has(t.ignored_words, token)) {
            ignored.push_back(token);
        } else if (!asian && !is_generic_word(token) &&
                   std::none_of(words.begin(), words.end(),
                                [&](const Word& w) { return w.text == token; })) {
            unmatched.push_back(token);
        }
    }
    using K = AuditIssueKind;
    if (!repeated.empty()) {
        issues.add_words(K::keywords_repeat, ListingField::keywords, AuditActionId::names,
                         std::move(repeated));
    }
    if (!ignored.empty()) {
        issues.add_words(K::keywords_ignored_words, ListingField::keywords, AuditActionId::names,
                         std::move(ignored));
    }
    if (unmatched.size() >= t.unmatched_words) {
        issues.add_words(K::keywords_unmatched, ListingField::keywords, AuditActionId::names,
                         std::move(unmatched));
    }
    const std::size_t used = char_count(trim_unicode(*l.keywords));
    const std::uint64_t free = used > 100 ? 0 : 100 - used;
    if (free >= t.keyword_free_chars) {
        issues
            .add(K::keywords_room, AuditSeverity::warn, ListingField::keywords,
                 AuditActionId::names)
            .count = saturating_u32(free);
    }
}

void spacing_issue(IssueList& issues, const Text& keywords) {
    if (!keywords) return;
    std::uint64_t spaced = 0;
    std::string_view rest = *keywords;
    while (true) {
        const auto comma = rest.find(',');
        const std::string_view piece = rest.substr(0, comma);
        if (!piece.empty() && piece.front() == ' ') ++spaced;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (spaced == 0) return;
    issues
        .add(AuditIssueKind::keywords_spacing, AuditSeverity::warn, ListingField::keywords,
             AuditActionId::names)
        .count = saturating_u32(spaced);
}

void subtitle_issue(IssueList& issues, const Listing& l, const IssueTables& t) {
    const auto title_terms = phrase_terms(or_empty(l.title));
    std::vector<std::string> repeats;
    for (auto& term : phrase_terms(or_empty(l.subtitle))) {
        if (char_count(term) < t.repeat_min_chars) continue;
        if (std::find(title_terms.begin(), title_terms.end(), term) == title_terms.end()) continue;
        repeats.push_back(std::move(term));
    }
    if (repeats.empty()) return;
    issues.add_words(AuditIssueKind::subtitle_repeats_name, ListingField::subtitle,
                     AuditActionId::names, std::move(repeats));
}

void empty_field_issue(IssueList& issues, ListingField field, AuditActionId action) {
    issues.add(AuditIssueKind::empty_field, AuditSeverity::bad, field, action);
}

std::optional<std::uint8_t> weighted_listing_score(
    std::span<const std::pair<double, const AuditField*>> fields) {
    double weight_sum = 0, weighted = 0;
    for (const auto& [weight, field] : fields) {
        if (!field->score) continue;
        weight_sum += weight;
        weighted += weight * static_cast<double>(*field->score);
    }
    if (!(weight_sum > 0.0)) return std::nullopt;
    return points_score(weighted / weight_sum);
}

void score_apple(const AuditScoreInput& input, const AuditTables& t,
                 std::span<const DemandEntry> demand, std::span<const Word> words,
                 const CompetitorSet& competitors, AuditScores& out, IssueList& issues) {
    const Listing& l = *input.listing;
    const auto max_words = t.issues.max_words;
    const Head head = head_of(or_empty(l.title), demand, t.name);
    auto& fields = out.listing.fields;
    fields.push_back(score_field(ListingField::title, or_empty(l.title), t.apple.floors.name, words,
                                 max_words, head.value, t.name.coverage_share));
    fields.push_back(score_field(ListingField::subtitle, or_empty(l.subtitle),
                                 t.apple.floors.subtitle, words, max_words, std::nullopt, 0));
    if (l.keywords) {
        fields.push_back(score_field(ListingField::keywords, *l.keywords, t.apple.floors.keywords,
                                     words, max_words, std::nullopt, 0));
    }
    std::vector<std::pair<double, const AuditField*>> weighted{
        {t.apple.weights.name, &fields[0]}, {t.apple.weights.subtitle, &fields[1]}};
    if (l.keywords) weighted.emplace_back(t.apple.weights.keywords, &fields[2]);
    out.listing.score = weighted_listing_score(weighted);
    if (head.entry)
        out.listing.head = AuditHead{head.entry->phrase, head.entry->demand, head.position};

    top_phrase_issue(issues, demand, or_empty(l.title), or_empty(l.subtitle), l.keywords);
    name_issue(issues, demand, head);
    subtitle_issue(issues, l, t.issues);
    keyword_issues(issues, l, words, t.issues);
    if (blank(l.subtitle)) empty_field_issue(issues, ListingField::subtitle, AuditActionId::names);
    device_issue(issues, input.store, ListingField::title, l.title);
    device_issue(issues, input.store, ListingField::subtitle, l.subtitle);
    brand_issues(issues, input, demand, competitors);
    spacing_issue(issues, l.keywords);
}

void score_play(const AuditScoreInput& input, const AuditTables& t,
                std::span<const DemandEntry> demand, std::span<const Word> words,
                const CompetitorSet& competitors, AuditScores& out, IssueList& issues) {
    const Listing& l = *input.listing;
    const PlayListingTables& p = t.play;
    const auto max_words = t.issues.max_words;
    const Head head = head_of(or_empty(l.title), demand, t.name);
    auto& fields = out.listing.fields;
    fields.push_back(score_field(ListingField::title, or_empty(l.title), t.apple.floors.name, words,
                                 max_words, head.value, t.name.coverage_share));

    const TextIndex title = index_text(or_empty(l.title));
    const TextIndex short_text = index_text(or_empty(l.short_description));
    AuditField short_field{.field = ListingField::short_description};
    if (!demand.empty()) {
        std::vector<const DemandEntry*> top;
        for (const auto& entry : demand) {
            if (top.size() >= first_n(demand.size(), p.short_top)) break;
            if (count_phrase_occurrences(title, entry.phrase) == 0) top.push_back(&entry);
        }
        if (top.empty()) {
            short_field.score = 100;
        } else {
            score_by_phrases(
                short_field, top,
                [&](const DemandEntry& e) {
                    if (count_phrase_occurrences(short_text, e.phrase) > 0) return p.short_exact;
                    return contains_phrase_terms(short_text, e.phrase) ? p.short_words : 0.0;
                },
                max_words);
        }
    }
    fields.push_back(std::move(short_field));

    const std::uint32_t repeat_min = p.full_repeat_min >= 3 ? p.full_repeat_min : 2;
    const auto full_credit = [&](const TextIndex& text, const DemandEntry& e) {
        const auto n = count_phrase_occurrences(text, e.phrase);
        if (n >= repeat_min) return p.full_repeat;
        if (n >= 1) return p.full_once;
        return contains_phrase_terms(text, e.phrase) ? p.full_words : 0.0;
    };
    AuditField full_field{.field = ListingField::description};
    std::optional<TextIndex> full;
    if (l.description) {
        full = index_text(*l.description);
        std::vector<const DemandEntry*> top;
        for (std::size_t i = 0; i < first_n(demand.size(), p.full_top); ++i)
            top.push_back(&demand[i]);
        score_by_phrases(
            full_field, top, [&](const DemandEntry& e) { return full_credit(*full, e); },
            max_words);
    }
    fields.push_back(std::move(full_field));

    const std::array<std::pair<double, const AuditField*>, 3> weighted{
        {{p.weights.title, &fields[0]},
         {p.weights.short_, &fields[1]},
         {p.weights.full, &fields[2]}}};
    out.listing.score = weighted_listing_score(weighted);
    if (head.entry)
        out.listing.head = AuditHead{head.entry->phrase, head.entry->demand, head.position};

    top_phrase_issue(issues, demand, or_empty(l.title), or_empty(l.short_description),
                     l.description);
    name_issue(issues, demand, head);
    if (blank(l.short_description)) {
        empty_field_issue(issues, ListingField::short_description, AuditActionId::names);
    }
    if (full && blank(l.description)) {
        empty_field_issue(issues, ListingField::description, AuditActionId::copy);
    } else if (full) {
        std::vector<std::string> missing;
        if (p.missing_top > 0 && p.full_top > 0) {
            for (std::size_t i = 0; i < first_n(demand.size(), p.full_top); ++i) {
                if (full_credit(*full, demand[i]) > 0.0) continue;
                missing.push_back(demand[i].phrase);
                if (missing.size() >= p.missing_top) break;
            }
        }
        if (!missing.empty()) {
            issues.add_words(AuditIssueKind::full_missing_phrases, ListingField::description,
                             AuditActionId::copy, std::move(missing));
        }
        std::vector<std::pair<std::uint32_t, const DemandEntry*>> stuffed;
        for (const auto& entry : demand) {
            const auto n = count_phrase_occurrences(*full, entry.phrase);
            if (n > p.stuffing_repeats) stuffed.emplace_back(n, &entry);
        }
        if (!stuffed.empty()) {
            std::stable_sort(stuffed.begin(), stuffed.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
            AuditIssue& issue = issues.add(AuditIssueKind::stuffing, AuditSeverity::bad,
                                           ListingField::description, AuditActionId::copy);
            for (std::size_t i = 0; i < first_n(stuffed.size(), max_words); ++i) {
                issue.words.push_back(stuffed[i].second->phrase);
            }
            issue.count = stuffed.front().first;
        }
    }
    device_issue(issues, input.store, ListingField::title, l.title);
    device_issue(issues, input.store, ListingField::short_description, l.short_description);
    brand_issues(issues, input, demand, competitors);
}

}  // namespace

void score_listing(const AuditScoreInput& input, const AuditTables& tables,
                   std::span<const DemandEntry> demand, const CompetitorSet& competitors,
                   AuditScores& out) {
    if (!input.listing) return;
    const auto words = word_demand(demand);
    IssueList issues(tables.issues.max_words);
    if (input.store == Store::google) {
        score_play(input, tables, demand, words, competitors, out, issues);
    } else {
        score_apple(input, tables, demand, words, competitors, out, issues);
    }
    auto& list = issues.items();
    if (!input.localized) {
        AuditIssue issue;
        issue.kind = AuditIssueKind::not_localized;
        issue.severity = AuditSeverity::warn;
        issue.field = ListingField::title;
        issue.action = AuditActionId::names_localize;
        list.insert(list.begin(), std::move(issue));
    }
    std::stable_sort(list.begin(), list.end(), [](const AuditIssue& a, const AuditIssue& b) {
        return a.severity == AuditSeverity::bad && b.severity != AuditSeverity::bad;
    });
    out.issues = std::move(list);
}

}  // namespace audit
}  // namespace vorlaquin::rules
