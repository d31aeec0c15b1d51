// The one input of every next-action rule: a snapshot of what the system knows about one app,
// assembled by the engine's next-actions workflow from the database and the scoring tables. The
// rules read nothing else and write nothing. Lists come in the order the engine gives them; where a
// rule needs an order (rank checks oldest first) the field says so.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/rules/action_key.hpp"
#include "vorlaquin/rules/listing.hpp"
#include "vorlaquin/rules/listing_copy.hpp"
#include "vorlaquin/rules/next_action.hpp"

namespace vorlaquin::rules {

// One rank check of a phrase in a market; `rank` (1-based) means something only when `ranked`.
struct RankCheck {
    Day day{};
    bool ranked = false;
    std::uint32_t rank = 0;
};

// One entry of a stored result page.
struct SerpEntry {
    std::string app_id;
    std::string name;
};

// Where the listing holds a phrase: the covering field (in ListingField order), not covered, or not
// known because the listing has not been read yet. The numeric values are the stored bytes.
enum class CoverageState : std::uint8_t {
    title,
    subtitle,
    keywords,
    short_description,
    description,
    promotional_text,
    not_read,
    not_covered,
    combined,  // covered by the fields together (or by a field the store does not name)
};

// The keyword verdict of a tracked phrase in a market.
enum class Verdict : std::uint8_t {
    unchecked,
    unknown,
    replace,
    drop,
    winning,
    climb,
    consider,
    opportunity,
    tough,
    brand,
};

// One tracked phrase in one market.
struct PhraseRow {
    std::string country;                                    // lower-case country code
    std::string phrase;                                     // as the user wrote it
    std::vector<RankCheck> checks;                          // oldest first
    std::optional<std::vector<SerpEntry>> current_results;  // latest result page, rank order
    std::optional<std::vector<std::string>> previous_top;   // app ids of an earlier page (top 20)
    std::optional<Day> previous_day;                        // the day of that earlier page
    std::optional<std::uint8_t> volatility;                 // 0..100: how much the top 10 moves
    std::optional<std::uint32_t> rank;                      // current rank; none: not ranked
    std::int64_t keyword_id = 0;
    Day tracked_since{};
    std::optional<std::uint8_t> demand;  // 0..100
    bool demand_is_popularity = false;   // measured popularity; else the system's estimate
    std::optional<std::uint8_t> difficulty;
    std::optional<std::uint8_t> opportunity;
    bool is_idea = false;   // a keyword idea, not one of the listing keywords
    bool hidden = false;    // muted by the user: no rule proposes anything for it
    bool excluded = false;  // left out of the drop, volatility and market comparisons
    CoverageState coverage = CoverageState::not_read;
    Verdict verdict = Verdict::unchecked;
};

// One stored review.
struct ReviewInput {
    std::string text;                      // "{title}.\n{body}", or the body
    std::optional<std::string> territory;  // lower-case storefront country
    Day day{};
    bool replied = false;
    std::uint8_t rating = 0;  // 1..5 stars
};

// One stored reading of the app's average rating in one country.
struct RatingPoint {
    std::optional<double> rating;  // 1..5
    std::string country;
    std::uint64_t count = 0;  // ratings behind the average
    Day day{};
};

struct ConversionDay {
    std::uint64_t page_views = 0;
    std::uint64_t downloads = 0;
    Day day{};
};

struct LatestRelease {
    std::optional<std::string> version;
    Day day{};
};

// A recorded listing change of a rival app.
struct RivalChange {
    std::string rival_id;
    std::string rival_name;
    std::string field;  // "title" for the app name; anything else is the subtitle
    std::vector<std::string> countries;
    std::optional<std::string> old_value;
    std::optional<std::string> new_value;
    Day day{};
};

// The copy-check findings of one stored listing locale.
struct ListingFindings {
    std::string locale;                 // as stored, "en-US"
    std::vector<CopyFinding> findings;  // in check_listing_copy order
    bool primary = false;               // the app's main listing locale
};

struct RankFall {
    std::string phrase;
    std::string country;
    std::optional<std::uint32_t> before;  // none: not ranked
    std::optional<std::uint32_t> after;
};

// One change of the app (listing or version) with the phrase moves after it.
struct ChangeDrop {
    std::string label;
    std::vector<RankFall> falls;  // biggest first
    std::vector<std::string> markets_down;
    std::int64_t id = 0;  // the change event's id
    Day day{};
    std::uint32_t compared = 0;  // phrases measured
    std::uint32_t fell = 0;
    std::uint32_t climbed = 0;
    bool complete = false;     // the weeks after the change are over
    bool signal_down = false;  // the change's overall rank signal is down (notable)
};

struct AuditRankings {
    std::uint8_t score = 0;
    std::uint32_t in_top10 = 0;
    std::uint32_t checked = 0;
};
struct AuditCompetition {
    std::uint8_t score = 0;
    std::uint32_t beatable = 0;
    std::uint32_t considered = 0;  // phrases outside the top 3 looked at
};
struct AuditWeakestField {
    ListingField field = ListingField::title;
    std::uint8_t score = 0;
};
struct AuditListing {
    std::uint8_t score = 0;
    std::optional<AuditWeakestField> weakest;
};
// The scores of the latest listing audit.
struct AuditSummary {
    std::string country;
    std::optional<AuditRankings> rankings;
    std::optional<AuditCompetition> competition;
    std::optional<AuditListing> listing;
};

struct RuleInputs {
    Store store = Store::apple;
    Day today{};
    std::string app_id;  // the app's own store id
    // The app's identity in action fingerprints: its store id, else its project id in decimal.
    std::string app_key;
    std::vector<PhraseRow> phrases;
    std::vector<ListingFindings> listing_findings;
    std::vector<ChangeDrop> changes;
    std::vector<ReviewInput> reviews;
    std::vector<std::string> review_words;  // the scoring tables' review words
    std::vector<RatingPoint> ratings;
    std::vector<ConversionDay> conversion_days;
    std::vector<RivalChange> rival_changes;
    std::optional<std::string> main_country;
    // Days the app's own listing or version changed; none when the history could not be read.
    std::optional<std::vector<Day>> change_days;
    std::optional<AuditSummary> audit;
    std::optional<LatestRelease> latest_release;
    bool can_reply = false;
};

// The key of a phrase row: normalize_key of its country and its phrase.
ActionKey phrase_row_key(const PhraseRow& row);
// The first row whose normalised country and phrase equal the key; null when none.
const PhraseRow* find_phrase_row(const std::vector<PhraseRow>& rows, const ActionKey& key);

// "In your listing": no value and "not read yet"; 0 and "no"; 1 and "yes".
ActionMetric coverage_metric(CoverageState coverage);
// "Demand": the demand and "{demand} of 100", or no value and "unknown".
ActionMetric demand_metric(std::optional<std::uint8_t> demand);
// "Rank" of the phrase row named by the key: the rank and "#{rank}", or no value and "not ranked";
// none when no row has that key.
std::optional<ActionMetric> phrase_rank_metric(const RuleInputs& inputs, const ActionKey& key);

}  // namespace vorlaquin::rules
