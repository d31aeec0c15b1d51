// The registry's fixed data: rule ids in registry order, what each supersedes and whether its
// impact is capped. The one source of these lists; the registry adds each rule's functions.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace vorlaquin::rules {

struct RuleTableRow {
    std::string_view id;
    std::span<const std::string_view> supersedes;
    bool capped;
};

inline constexpr std::array<std::string_view, 1> kSupersededByCoverage{"push_top10"};
inline constexpr std::array<std::string_view, 1> kSupersededByDrop{"push_top10"};
inline constexpr std::array<std::string_view, 3> kSupersededByRival{
    "defend_top10", "unexplained_drop", "hold_volatile"};
inline constexpr std::array<std::string_view, 2> kSupersededByVolatile{"defend_top10",
                                                                       "unexplained_drop"};

inline constexpr std::array<RuleTableRow, 17> kRuleTable{{
    {"uncovered_phrase", kSupersededByCoverage, false},
    {"push_top10", {}, false},
    {"defend_top10", {}, false},
    {"prune_dead_phrase", {}, true},
    {"listing_text_error", {}, false},
    {"listing_text_warning", {}, true},
    {"drop_after_change", {}, false},
    {"negative_review_theme", {}, false},
    {"unreplied_negative_reviews", {}, false},
    {"rating_decline", {}, false},
    {"conversion_drop", {}, false},
    {"no_update_90_days", {}, true},
    {"unexplained_drop", kSupersededByDrop, false},
    {"rival_overtook", kSupersededByRival, false},
    {"hold_volatile", kSupersededByVolatile, true},
    {"weak_market", {}, false},
    {"audit_factor_low", {}, true},
}};

}  // namespace vorlaquin::rules
