// Declarations of the keyword board and of its listing-coverage note.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr Field kPointFields[] = {
    {"day", plain("string"), "UTC day, `YYYY-MM-DD`."},
    {"rank", nullable("number")},
    {"volume", nullable("number")},
    {"difficulty", nullable("number")},
    {"unsure", plain("boolean"),
     "The rank jump of this day's search could not be confirmed by a second\n"
     "search. Only the keyword detail fills it (the board reads ranks from\n"
     "the covering index and leaves it `false`)."},
};
constexpr Field kEstimateFields[] = {
    {"volume", nullable("number")},
    {"difficulty", nullable("number")},
};
constexpr Field kCellPopularityFields[] = {
    {"score", plain("number")},
    {"raw", plain("number")},
    {"source", plain("PopularitySource")},
};
constexpr Field kLastReportedFields[] = {
    {"score", plain("number")},
    {"day", plain("string"), "UTC day of the fetch that last reported it, `YYYY-MM-DD`."},
};
constexpr std::string_view kEstimateCalibrationValues[] = {"native", "calibrated", "uncalibrated",
                                                           "unchecked"};
constexpr Field kBrandSearchInfoFields[] = {
    {"leaderId", plain("string")},
    {"leaderName", plain("string")},
    {"leaderRatings", big()},
    {"difficultyWithoutLeader", nullable("number"),
     "Difficulty of results 2–11 at the same store density: what is left\n"
     "to compete with besides the leader. `None` when nothing else ranks."},
};
constexpr std::string_view kListingCoverValues[] = {"title", "subtitle", "keywords",
                                                    "short_description", "words_split"};
constexpr Field kCellFields[] = {
    {"phrase", plain("string")},
    {"rank", nullable("number")},
    {"prevRank", nullable("number")},
    {"history", list("Point")},
    {"estimate", plain("Estimate")},
    {"popularity", nullable("CellPopularity")},
    {"verdict", plain("Verdict")},
    {"checked", plain("boolean")},
    {"overridden", plain("boolean"), "True when the phrase is a per-market manual override."},
    {"opportunity", nullable("number"),
     "0..=100 opportunity score (demand × ease × rank headroom). Demand is\n"
     "the estimate; it blends in real popularity only when the metric\n"
     "driver is `popularity` and the cell has popularity data."},
    {"demandSource", plain("MetricDriver"),
     "The demand metric that actually drove this cell's verdict and\n"
     "opportunity. `estimate` while the driver setting is `popularity`\n"
     "means the cell fell back to the estimate (no popularity data)."},
    {"calibration", plain("EstimateCalibration"),
     "Store-density calibration behind `estimate.difficulty`."},
    {"top5Ratings", nullable_big(),
     "Median rating count of the top 5 results from the stored check (how\n"
     "crowded the top is); `None` before the first check."},
    {"popState", plain("PopularityState"),
     "Where the phrase stands against Apple's popularity floor: `listed`,\n"
     "`at_floor`, `below_floor` (Apple Ads left it out: real demand is under\n"
     "the floor) or `unknown` (never fetched / no source connected)."},
    {"popFloor", nullable("number"),
     "The market's Apple popularity floor (the lowest value Apple reported\n"
     "there in its latest fetch, else the bundle default); null when Apple\n"
     "Ads was never asked in this market."},
    {"demand", nullable("number"),
     "The demand number behind `verdict` and `opportunity`: the popularity\n"
     "score, the estimate, or, for a `below_floor` phrase while popularity\n"
     "drives scoring, the estimate capped under the floor. `estimate.volume`\n"
     "itself is never capped."},
    {"popLastReported", nullable("LastReported"),
     "For a `below_floor` phrase: the score Apple Ads last reported before\n"
     "it dropped out, and when. Kept for reference; never drives scoring."},
    {"brandSearch", nullable("BrandSearchInfo"),
     "The phrase is another app's name (\"spotify\"): its leader dwarfs the\n"
     "rest and is named after it, so most people searching want that app.\n"
     "From the stored check; never changes the verdict or opportunity."},
    {"listingCover", nullable("ListingCover"),
     "Own apps: how the listing text covers the phrase in this market\n"
     "(`words_split`: App Store, not as the exact phrase in the name or\n"
     "subtitle); `None` when not covered or not read."},
};
constexpr std::string_view kKeywordSourceValues[] = {"console", "ai", "manual", "import"};
constexpr std::string_view kSectionIdValues[] = {"listing", "idea", "hidden"};
constexpr Field kRowSummaryFields[] = {
    {"top10", plain("number")},
    {"ranked", plain("number")},
    {"markets", plain("number")},
    {"bestRank", nullable("number")},
    {"avgVolume", nullable("number")},
    {"avgDifficulty", nullable("number")},
    {"avgPopularity", nullable("number")},
    {"reviewsMedian", nullable_big()},
    {"verdict", plain("Verdict")},
    {"addedAt", plain("string")},
};
constexpr Field kBoardRowFields[] = {
    {"keywordId", plain("string")},     {"label", plain("string")},
    {"source", plain("KeywordSource")}, {"cells", map_of("Cell"), "Keyed by country code."},
    {"summary", plain("RowSummary")},
};
constexpr Field kBoardSectionFields[] = {
    {"id", plain("SectionId")},
    {"rows", list("BoardRow")},
};
constexpr std::string_view kCompetitorRelationValues[] = {"losing_to", "ahead_of", "top"};
constexpr Field kCompetitorRowFields[] = {
    {"app", plain("AppSummary")},
    {"relation", plain("CompetitorRelation")},
    {"aheadCount", plain("number")},
    {"behindCount", plain("number")},
    {"avgRank", nullable("number")},
    {"sharedPhrases", plain("number")},
    {"score", plain("number")},
    {"missingCount", plain("number"),
     "Of `aheadCount`: phrases where it ranks and the app doesn't."},
    {"gapScore", plain("number"),
     "Gap urgency (`aso_core::competitors`): higher = fix first. The\n"
     "`losing_to` rows come in this order."},
};
constexpr Field kAvoidPhraseViewFields[] = {
    {"phrase", plain("string")},
    {"note", nullable("string")},
    {"createdAt", plain("string"), "RFC 3339."},
};
constexpr Field kUntrackedWordFields[] = {
    {"word", plain("string")},
    {"field", plain("ListingField")},
    {"phrase", nullable("string")},
};
constexpr Field kBoardFields[] = {
    {"project", plain("ProjectSummary")},
    {"markets", list("MarketInfo")},
    {"sections", list("BoardSection")},
    {"competitors", list("CompetitorRow"),
     "Competitors in the project's main market (all keywords)."},
    {"competitorsByMarket", map_of_list("CompetitorRow"),
     "Competitors per tracked market (country code → rows), for the board's\n"
     "market selector."},
    {"checkedAt", nullable("string")},
    {"avoid", list("AvoidPhraseView"),
     "The \"don't target\" list (left out of every AI step and draft)."},
    {"untrackedWords", list("UntrackedWord"),
     "Own released apps: words of the main-locale listing (App Store name +\n"
     "subtitle, Play title + short description) no tracked phrase holds."},
    {"listingCoverage", nullable("ListingCoverageNote"),
     "Own apps: keywords the listing text started or stopped covering in the\n"
     "last two weeks (worked out from the listing text, never moves a\n"
     "keyword between sections). `None` when nothing changed."},
};
constexpr Field kCoverageItemFields[] = {
    {"keywordId", plain("string")},
    {"label", plain("string")},
    {"markets", list("string"), "Markets (country codes) where its phrase changed."},
    {"section", plain("SectionId"), "The section it is in now (the owner's choice, unchanged)."},
};
constexpr Field kListingCoverageNoteFields[] = {
    {"since", plain("string"), "When the oldest change in the note was noticed."},
    {"nowCovered", list("CoverageItem")},
    {"noLongerCovered", list("CoverageItem")},
};

constexpr Declaration kBoardDeclarations[] = {
    object("Point", kPointFields),
    object("Estimate", kEstimateFields),
    object("CellPopularity", kCellPopularityFields),
    object("LastReported", kLastReportedFields),
    string_union("EstimateCalibration", kEstimateCalibrationValues),
    object("BrandSearchInfo", kBrandSearchInfoFields),
    string_union("ListingCover", kListingCoverValues),
    object("Cell", kCellFields),
    string_union("KeywordSource", kKeywordSourceValues),
    string_union("SectionId", kSectionIdValues),
    object("RowSummary", kRowSummaryFields),
    object("BoardRow", kBoardRowFields),
    object("BoardSection", kBoardSectionFields),
    string_union("CompetitorRelation", kCompetitorRelationValues),
    object("CompetitorRow", kCompetitorRowFields),
    object("AvoidPhraseView", kAvoidPhraseViewFields),
    object("UntrackedWord", kUntrackedWordFields),
    object("Board", kBoardFields),
};

constexpr Declaration kCoverageNoteDeclarations[] = {
    object("CoverageItem", kCoverageItemFields),
    object("ListingCoverageNote", kListingCoverageNoteFields),
};

}  // namespace

std::span<const Declaration> board_declarations() {
    return kBoardDeclarations;
}
std::span<const Declaration> coverage_note_declarations() {
    return kCoverageNoteDeclarations;
}

}  // namespace vorlaquin::engine::api
