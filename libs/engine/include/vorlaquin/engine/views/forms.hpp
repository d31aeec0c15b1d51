// The records that the board, keyword detail and snapshot views give and the desktop commands
// and the IPC server write (writers.hpp): a project's summary row, a keyword's cell in a market,
// a rival compared with the project's app, the board, the keyword detail and the snapshot.
//
// Plain values. Ids are decimal text, times RFC 3339 text and days `YYYY-MM-DD` text exactly as
// the view produced them; numbers that the forms round (means, scores, percentages) are held
// unrounded and rounded only when written. Maps keyed by country code are std::map, so they come
// out in ascending byte order of the code.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/app_summary.hpp"
#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/events.hpp"
#include "vorlaquin/engine/projects/competitor_row.hpp"
#include "vorlaquin/engine/settings.hpp"

namespace vorlaquin::rules {
struct MarketInfo;
}

namespace vorlaquin::engine {

// ---- enumerations of the forms, wire names in declaration order

enum class ProjectKind : std::uint8_t { mine, competitor, brainstorm };
inline constexpr std::string_view kProjectKindNames[] = {"mine", "competitor", "brainstorm"};

enum class OptimizerStep : std::uint8_t { idle, scouting, options, chosen, localizing, ready };
inline constexpr std::string_view kOptimizerStepNames[] = {"idle",    "scouting",   "options",
                                                           "chosen",  "localizing", "ready"};

enum class SectionId : std::uint8_t { listing, idea, hidden };
inline constexpr std::string_view kSectionIdNames[] = {"listing", "idea", "hidden"};

enum class KeywordOrigin : std::uint8_t { console, ai, manual, import };
inline constexpr std::string_view kKeywordOriginNames[] = {"console", "ai", "manual", "import"};

enum class CellVerdict : std::uint8_t {
    unchecked,
    unknown,
    replace,
    drop,
    winning,
    climb,
    consider,
    opportunity,
    tough,
    brand
};
inline constexpr std::string_view kCellVerdictNames[] = {
    "unchecked", "unknown", "replace", "drop",  "winning",
    "climb",     "consider", "opportunity", "tough", "brand"};

enum class AdsDemandBasis : std::uint8_t { estimate, popularity };
inline constexpr std::string_view kAdsDemandBasisNames[] = {"estimate", "popularity"};

enum class EstimateCalibration : std::uint8_t { native, calibrated, uncalibrated, unchecked };
inline constexpr std::string_view kEstimateCalibrationNames[] = {"native", "calibrated",
                                                                 "uncalibrated", "unchecked"};

enum class PopularityState : std::uint8_t { listed, at_floor, below_floor, unknown };
inline constexpr std::string_view kPopularityStateNames[] = {"listed", "at_floor", "below_floor",
                                                             "unknown"};

enum class ListingCover : std::uint8_t { title, subtitle, keywords, short_description, words_split };
inline constexpr std::string_view kListingCoverNames[] = {"title", "subtitle", "keywords",
                                                          "short_description", "words_split"};

inline constexpr std::string_view kCompetitorRelationNames[] = {"losing_to", "ahead_of", "top"};

// The listing field that holds a word (`UntrackedWord`).
enum class WordField : std::uint8_t {
    title,
    subtitle,
    keywords,
    short_description,
    description,
    promotional_text
};
inline constexpr std::string_view kWordFieldNames[] = {
    "title", "subtitle", "keywords", "short_description", "description", "promotional_text"};

enum class EstimateConfidence : std::uint8_t { low, medium, high };
inline constexpr std::string_view kEstimateConfidenceNames[] = {"low", "medium", "high"};

enum class AutocompleteOutcome : std::uint8_t { suggested, extended, unsuggested, missing, off };
inline constexpr std::string_view kAutocompleteOutcomeNames[] = {"suggested", "extended",
                                                                 "unsuggested", "missing", "off"};

enum class DensityOrigin : std::uint8_t { native, measured, carried, default_ };
inline constexpr std::string_view kDensityOriginNames[] = {"native", "measured", "carried",
                                                           "default"};

enum class MatchField : std::uint8_t { title, subtitle };
inline constexpr std::string_view kMatchFieldNames[] = {"title", "subtitle"};

// ---- the project summary row

struct ProjectSummary {
    std::string id;
    Store store = Store::apple;
    ProjectKind kind = ProjectKind::mine;
    std::string name;
    std::optional<std::string> app_id;
    std::optional<std::string> icon_url;
    std::optional<std::string> developer;
    std::optional<std::string> folder_id;
    std::int64_t order = 0;
    std::vector<std::string> markets;  // lower-case codes, the project's order
    std::string main_market;
    std::optional<std::string> brief;
    CheckSchedule auto_check = CheckSchedule::inherit;
    std::uint32_t keyword_count = 0;
    std::uint32_t top10_count = 0;
    std::optional<std::string> checked_at;
    bool busy = false;
    std::uint32_t checked_phrases = 0;
    std::uint32_t unchecked_phrases = 0;
    OptimizerStep audit_step = OptimizerStep::idle;
    std::optional<std::string> paired_with;
    std::optional<std::string> pair_suggestion;
    friend bool operator==(const ProjectSummary&, const ProjectSummary&) = default;
};

// ---- a keyword in one market

struct RankPoint {
    std::string day;
    std::optional<std::uint32_t> rank;
    std::optional<std::uint8_t> volume;
    std::optional<std::uint8_t> difficulty;
    bool unsure = false;  // filled by the keyword detail only
    friend bool operator==(const RankPoint&, const RankPoint&) = default;
};

struct CellEstimate {
    std::optional<std::uint8_t> volume;
    std::optional<std::uint8_t> difficulty;
    friend bool operator==(const CellEstimate&, const CellEstimate&) = default;
};

struct CellPopularity {
    std::uint8_t score = 0;
    double raw = 0.0;  // written rounded to a whole number
    PopularitySource source = PopularitySource::apple_ads;
    friend bool operator==(const CellPopularity&, const CellPopularity&) = default;
};

struct LastReported {
    std::uint8_t score = 0;
    std::string day;
    friend bool operator==(const LastReported&, const LastReported&) = default;
};

struct BrandSearchInfo {
    std::string leader_id;
    std::string leader_name;
    std::uint64_t leader_ratings = 0;
    std::optional<std::uint8_t> difficulty_without_leader;
    friend bool operator==(const BrandSearchInfo&, const BrandSearchInfo&) = default;
};

struct Cell {
    std::string phrase;
    std::optional<std::uint32_t> rank;
    std::optional<std::uint32_t> prev_rank;
    std::vector<RankPoint> history;
    CellEstimate estimate;
    std::optional<CellPopularity> popularity;
    CellVerdict verdict = CellVerdict::unchecked;
    bool checked = false;
    bool overridden = false;
    std::optional<std::uint8_t> opportunity;
    AdsDemandBasis demand_source = AdsDemandBasis::estimate;
    EstimateCalibration calibration = EstimateCalibration::unchecked;
    std::optional<std::uint64_t> top5_ratings;
    PopularityState pop_state = PopularityState::unknown;
    std::optional<std::uint8_t> pop_floor;
    std::optional<std::uint8_t> demand;
    std::optional<LastReported> pop_last_reported;
    std::optional<BrandSearchInfo> brand_search;
    std::optional<ListingCover> listing_cover;
    friend bool operator==(const Cell&, const Cell&) = default;
};


// ---- the board

struct RowSummary {
    std::uint32_t top10 = 0;
    std::uint32_t ranked = 0;
    std::uint32_t markets = 0;
    std::optional<std::uint32_t> best_rank;
    std::optional<double> avg_volume;  // the means are written rounded to whole numbers
    std::optional<double> avg_difficulty;
    std::optional<double> avg_popularity;
    std::optional<std::uint64_t> reviews_median;
    CellVerdict verdict = CellVerdict::unchecked;
    std::string added_at;
    friend bool operator==(const RowSummary&, const RowSummary&) = default;
};

struct BoardRow {
    std::string keyword_id;
    std::string label;
    KeywordOrigin source = KeywordOrigin::manual;
    std::map<std::string, Cell> cells;  // by lower-case country code
    RowSummary summary;
    friend bool operator==(const BoardRow&, const BoardRow&) = default;
};

struct BoardSection {
    SectionId id = SectionId::listing;
    std::vector<BoardRow> rows;
    friend bool operator==(const BoardSection&, const BoardSection&) = default;
};

struct AvoidPhraseView {
    std::string phrase;
    std::optional<std::string> note;
    std::string created_at;
    friend bool operator==(const AvoidPhraseView&, const AvoidPhraseView&) = default;
};

struct UntrackedWord {
    std::string word;
    WordField field = WordField::title;
    std::optional<std::string> phrase;
    friend bool operator==(const UntrackedWord&, const UntrackedWord&) = default;
};

struct CoverageItem {
    std::string keyword_id;
    std::string label;
    std::vector<std::string> markets;
    SectionId section = SectionId::listing;
    friend bool operator==(const CoverageItem&, const CoverageItem&) = default;
};

struct ListingCoverageNote {
    std::string since;
    std::vector<CoverageItem> now_covered;
    std::vector<CoverageItem> no_longer_covered;
    friend bool operator==(const ListingCoverageNote&, const ListingCoverageNote&) = default;
};

struct Board {
    ProjectSummary project;
    // The tracked markets' catalogue entries, in the project's order (entries live for the life
    // of the process).
    std::vector<const rules::MarketInfo*> markets;
    std::vector<BoardSection> sections;
    std::vector<CompetitorRow> competitors;
    std::map<std::string, std::vector<CompetitorRow>> competitors_by_market;
    std::optional<std::string> checked_at;
    std::vector<AvoidPhraseView> avoid;
    std::vector<UntrackedWord> untracked_words;
    std::optional<ListingCoverageNote> listing_coverage;
};

// ---- the keyword detail

struct SearchInfo {
    std::string phrase;
    std::string language;
    std::optional<std::uint32_t> result_count;
    bool unsure = false;
    std::uint32_t unsure_days = 0;
    friend bool operator==(const SearchInfo&, const SearchInfo&) = default;
};

struct EstimateProvenanceView {
    EstimateConfidence confidence = EstimateConfidence::low;
    std::uint32_t metrics_version = 0;
    std::optional<std::uint32_t> bundle_version;
    std::string formula;
    std::optional<std::string> scoring_fingerprint;
    bool older_formula = false;
    std::string computed_at;
    std::uint32_t result_count = 0;
    std::uint32_t top_considered = 0;
    std::uint32_t with_details = 0;
    AutocompleteOutcome autocomplete = AutocompleteOutcome::off;
    std::optional<std::uint32_t> autocomplete_prefix;
    std::optional<std::uint32_t> autocomplete_position;
    double density = 0.0;  // a fraction of the US density; written as a percent, one decimal
    DensityOrigin density_source = DensityOrigin::default_;
    friend bool operator==(const EstimateProvenanceView&, const EstimateProvenanceView&) = default;
};

struct MatchRange {
    MatchField field = MatchField::title;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    friend bool operator==(const MatchRange&, const MatchRange&) = default;
};

struct TermResult {
    std::uint32_t position = 0;
    AppSummary app;
    float relevance = 0.0F;  // widened through its shortest decimal, then one decimal
    bool is_mine = false;
    std::vector<MatchRange> matches;
    friend bool operator==(const TermResult&, const TermResult&) = default;
};

struct TermDetail {
    std::string project_id;
    std::string keyword_id;
    std::string label;
    const rules::MarketInfo* market = nullptr;  // a catalogue entry; never null in a built view
    Cell cell;
    std::optional<SearchInfo> search;
    std::optional<EstimateProvenanceView> provenance;
    std::vector<TermResult> top;
    std::vector<CompetitorRow> competitors;
    std::optional<std::string> checked_at;
    std::optional<std::uint8_t> volatility;
};

// ---- the snapshot

struct FolderView {
    std::string id;
    std::string name;
    std::int64_t order = 0;
    friend bool operator==(const FolderView&, const FolderView&) = default;
};

struct Snapshot {
    std::vector<ProjectSummary> projects;
    std::vector<FolderView> folders;
    std::vector<Job> jobs;
    Settings settings;
};

}  // namespace vorlaquin::engine
