// The bodies of the next-action rules, one detect function (rule inputs to candidate actions) and
// one metric function (rule inputs and an action key to the current measure) per rule, and the
// building blocks they share with other views (review themes, change clusters). The registry
// (action_registry.hpp) runs them in its fixed order; call them directly only in tests and views
// that need one rule. Every function is pure and never fails: a rule whose conditions are not met
// or whose inputs are missing gives no actions, a metric whose subject is gone gives none.
// Review-theme words and phrase matching read the installed generic-word set (text_fold.hpp).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorlaquin/rules/next_action.hpp"
#include "vorlaquin/rules/rule_inputs.hpp"

namespace vorlaquin::rules {

// Phrase rank and coverage rules.
std::vector<NextAction> detect_uncovered_phrases(const RuleInputs& inputs);
std::vector<NextAction> detect_push_top10(const RuleInputs& inputs);
std::vector<NextAction> detect_defend_top10(const RuleInputs& inputs);
std::vector<NextAction> detect_dead_phrases(const RuleInputs& inputs);
std::optional<ActionMetric> uncovered_phrase_metric(const RuleInputs& inputs, const ActionKey& key);
std::optional<ActionMetric> dead_phrase_metric(const RuleInputs& inputs, const ActionKey& key);

// Changes: a rank drop after the app's own change.
std::vector<NextAction> detect_drop_after_change(const RuleInputs& inputs);
std::optional<ActionMetric> drop_after_change_metric(const RuleInputs& inputs,
                                                     const ActionKey& key);
// The changes of the last 45 days with more than one fall and a down signal or twice as many
// falls as climbs, by (day, id), cut into clusters of changes less than 8 days after the
// cluster's first.
std::vector<std::vector<const ChangeDrop*>> change_drop_groups(
    const std::vector<ChangeDrop>& changes, Day today);
// "'{phrase}' from {before} to {after} in {COUNTRY}", ranks as "#{rank}" or "not ranked".
std::string biggest_fall_text(const RankFall& fall);

// Reviews.
std::vector<NextAction> detect_review_themes(const RuleInputs& inputs);
std::optional<ActionMetric> review_theme_metric(const RuleInputs& inputs, const ActionKey& key);
std::vector<NextAction> detect_unreplied_reviews(const RuleInputs& inputs);
std::optional<ActionMetric> unreplied_reviews_metric(const RuleInputs& inputs,
                                                     const ActionKey& key);
// Ratings of 2 or less from the last 30 days (the boundary day counts), in input order.
std::vector<const ReviewInput*> recent_bad_reviews(const RuleInputs& inputs);
// The unreplied recent bad reviews by market key: empty for Google Play and for reviews without a
// territory, else the folded territory. Ordered by key.
std::map<std::string, std::vector<const ReviewInput*>> unreplied_by_market(
    const RuleInputs& inputs);

// Review-theme building blocks, shared with the review insights.
// The words of a text as written: runs of letters, digits and apostrophes, without apostrophes at
// either end, skipping runs that fold to nothing.
std::vector<std::string> review_words(std::string_view text);
// Whether the phrase's folded singular words occur as a run of the text's (by substring of the
// joined words for scripts written without spaces).
bool phrase_in_text(std::string_view text, std::string_view phrase);
// Folded phrase to the phrase as first written.
using ThemeCandidates = std::map<std::string, std::string>;
// Adds the text's runs of 1..max_words words that stay inside one clause, hold no word of digits
// only and no Latin word under 3 characters, and neither begin nor end with a generic word or one
// of `edge_stop_words` (folded).
void collect_review_phrases(ThemeCandidates& candidates, std::string_view text,
                            std::size_t max_words, const std::vector<std::string>& edge_stop_words);
// A folded theme with the number of reviews it came from and how often each written form was seen.
struct CountedTheme {
    std::string key;
    std::uint32_t count = 0;
    std::map<std::string, std::uint32_t> forms;
};
// Drops a theme that another theme with the same count contains as whole words; the survivors as
// (most common written form, count), in input order.
std::vector<std::pair<std::string, std::uint32_t>> drop_contained_themes(
    const std::vector<CountedTheme>& candidates);
// For each theme, the indexes of the texts that mention it; themes with fewer than `minimum` are
// dropped.
std::vector<std::pair<std::string, std::vector<std::size_t>>> themes_with_mentions(
    const std::vector<std::pair<std::string, std::uint32_t>>& themes,
    const std::vector<std::string_view>& texts, std::size_t minimum);
// True when either phrase has no words or the words of one are all among the other's.
bool word_sets_nested(std::string_view a, std::string_view b);
// Count descending, then phrase ascending.
void sort_themes_by_count(std::vector<std::pair<std::string, std::uint32_t>>& themes);

// Release age and conversion.
std::vector<NextAction> detect_no_update(const RuleInputs& inputs);
std::optional<ActionMetric> days_since_update_metric(const RuleInputs& inputs,
                                                     const ActionKey& key);
struct WindowTotals {
    std::uint32_t days = 0;  // distinct days with at least one row
    std::uint64_t page_views = 0;
    std::uint64_t downloads = 0;
    Day from{};
    Day to{};
};
WindowTotals window_totals(const std::vector<ConversionDay>& rows, Day from, Day to);
// (previous, recent) 28-day windows ending on the latest analytics day; none without rows or when
// the latest day is more than 14 days old.
std::optional<std::pair<WindowTotals, WindowTotals>> conversion_windows(const RuleInputs& inputs);
std::vector<NextAction> detect_conversion_drop(const RuleInputs& inputs);
std::optional<ActionMetric> conversion_metric(const RuleInputs& inputs, const ActionKey& key);

// Ratings.
std::vector<NextAction> detect_rating_decline(const RuleInputs& inputs);
std::optional<ActionMetric> rating_metric(const RuleInputs& inputs, const ActionKey& key);
// The reading with a rating of that country with the latest day (the later in the list on a tie).
const RatingPoint* latest_rating(const std::vector<RatingPoint>& ratings, std::string_view country);
// Distinct countries, sorted by bytes.
std::vector<std::string> rating_countries(const std::vector<RatingPoint>& ratings);

// Rank moves of phrases.
std::vector<NextAction> detect_unexplained_drops(const RuleInputs& inputs);
std::vector<NextAction> detect_rival_overtakes(const RuleInputs& inputs);
// "{rival} changed its {name|subtitle} from {'old'|nothing} to {'new'|nothing} on {%Y-%m-%d}".
std::string rival_change_text(const RivalChange& change);
std::vector<NextAction> detect_volatile_holds(const RuleInputs& inputs);

// Markets.
struct MarketStats {
    std::string country;
    std::uint32_t tracked = 0;
    std::uint32_t ranked = 0;
    std::uint32_t top10 = 0;
    std::optional<double> average_rank;
    double demand_average = 0;  // 0..1, an unknown demand counting as 10 of 100
};
// Over the phrases of that country that are neither excluded nor hidden.
MarketStats market_stats(const std::vector<PhraseRow>& phrases, std::string_view country);
std::vector<NextAction> detect_weak_markets(const RuleInputs& inputs);
std::optional<ActionMetric> weak_market_metric(const RuleInputs& inputs, const ActionKey& key);

// The latest listing audit.
struct AuditFactor {
    std::string title;
    std::string why;
    std::string key;  // "rankings", "listing" or "competition"
    double weight = 0;
    std::uint8_t score = 0;
};
// The audit's parts in the order rankings, listing, competition; missing parts left out.
std::vector<AuditFactor> audit_factors(Store store, const AuditSummary& audit,
                                       std::string_view market);
std::vector<NextAction> detect_low_audit_factor(const RuleInputs& inputs);
std::optional<ActionMetric> audit_factor_metric(const RuleInputs& inputs, const ActionKey& key);

}  // namespace vorlaquin::rules
