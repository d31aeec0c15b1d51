// The scoring tables: the tuning constants of the keyword verdicts, the opportunity score, the
// winnability model, the autocomplete signal, the popularity floor and the listing audit
// (audit_tables.hpp), plus the word lists that text matching and the review rules read. They
// arrive as JSON (snake_case keys) in the data bundle ("rules/scoring_tables.json"), are validated,
// and are then shared read-only.
//
// Loading installs `generic_words` as the process-wide generic-word set (text_fold.hpp): callers
// must load the tables before they rely on generic words being ignored, and whoever hands the
// tables out again calls set_generic_words(tables.generic_words) (cheap when unchanged).
// Every function here is callable from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/rules/audit_tables.hpp"

namespace vorlaquin::rules {

// Keyword verdict thresholds.
struct VerdictThresholdsWire {
    std::uint32_t winning_max_rank = 0;
    std::uint32_t climb_max_rank = 0;
    std::uint8_t estimate_low_demand = 0;
    std::uint8_t estimate_modest_demand = 0;
    std::uint8_t popularity_low_demand = 0;
    std::uint8_t popularity_modest_demand = 0;
    std::uint8_t beatable_difficulty = 0;
    std::optional<std::uint8_t> beatable_difficulty_v2;
};

struct HeadroomBand {
    std::uint32_t max_rank = 0;
    double factor = 0;
};

struct OpportunityWeights {
    double popularity_weight = 0;
    double demand_exponent = 0;
    double difficulty_drag = 0;
    double headroom_unranked = 0;
    std::vector<HeadroomBand> headroom_bands;  // max_rank strictly ascending
};

struct WinnabilityTables {
    double midpoint = 0;
    double width = 0;
    std::uint32_t ranked_top = 0;
    std::uint32_t ranked_within = 0;
    double ranked_floor = 0;
    double winnable = 0;
    double title_min_share = 0;
    double title_min_points = 0;
};

struct AutocompleteCurve {
    double weight = 0;
    double decay = 0;
    double position_weight = 0;
    std::uint8_t unsuggested = 0;
    std::uint8_t extended = 0;
};

struct AutocompleteTables {
    std::uint32_t max_age_days = 0;
    std::uint32_t max_requests_per_market = 0;
    std::optional<AutocompleteCurve> apple;
    std::optional<AutocompleteCurve> google;
};

// Every key has its own default; an absent record means all defaults.
struct PopularityFloorTables {
    std::uint32_t min_reported = 5;
    std::uint8_t apple_default = 45;
    std::uint8_t margin = 1;
};

struct ScoringTables {
    VerdictThresholdsWire verdict;
    OpportunityWeights opportunity;
    std::vector<std::string> generic_words;
    std::vector<std::string> review_words;
    std::vector<std::string> english_words;
    std::optional<WinnabilityTables> winnability;
    std::optional<AutocompleteTables> autocomplete;
    PopularityFloorTables popularity_floor;
    std::optional<AuditTables> audit_v2;  // absent: the listing audit does not run
};

// The bundle path of the scoring tables, under data/.
inline constexpr std::string_view kScoringTablesPath = "rules/scoring_tables.json";

// Reads the JSON text. Unknown keys are ignored; a missing required key, a wrong type or a number
// outside its width refuses the whole record with one message naming the key.
Result<ScoringTables, std::string> parse_scoring_tables(std::string_view json_text);

// Every problem of a parsed record, in a fixed order; empty means usable. Never stops early.
std::vector<std::string> validate_scoring_tables(const ScoringTables& tables);

// The check of one rank curve, appended to `problems`: ascending non-empty ranks, values 0..=1.
void check_curve(std::string_view name, std::span<const CurvePoint> points,
                 std::vector<std::string>& problems);

// Parses and validates; on success installs the generic words and returns the shared record. A
// JSON error gives one message; a record with validation problems is refused with all of them.
Result<std::shared_ptr<const ScoringTables>, std::vector<std::string>> load_scoring_tables(
    std::string_view json_text);
// load_scoring_tables of the bundled file.
Result<std::shared_ptr<const ScoringTables>, std::vector<std::string>>
load_bundled_scoring_tables();

}  // namespace vorlaquin::rules
