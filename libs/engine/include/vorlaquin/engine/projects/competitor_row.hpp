// One competitor compared with a project's app in a market: the record that competitor ranking
// gives (rivals.hpp) and that the board and the keyword detail show (views/forms.hpp).
#pragma once

#include <cstdint>
#include <optional>

#include "vorlaquin/base/app_summary.hpp"

namespace vorlaquin::engine {

// Which way a competitor row points; "top" rows are the market's first competitors by score,
// whatever their relation.
enum class CompetitorRelation : std::uint8_t { losing_to, ahead_of, top };

// The three reals are written to one decimal.
struct CompetitorRow {
    AppSummary app;  // sanitized
    CompetitorRelation relation = CompetitorRelation::top;
    std::uint32_t ahead_count = 0;
    std::uint32_t behind_count = 0;
    std::optional<double> avg_rank;
    std::uint32_t shared_phrases = 0;
    double score = 0;
    std::uint32_t missing_count = 0;
    double gap_score = 0;

    friend bool operator==(const CompetitorRow&, const CompetitorRow&) = default;
};

}  // namespace vorlaquin::engine
