#include <nlohmann/json.hpp>

#include "vorlaquin/mcp/json_shape.hpp"
#include "vorlaquin/mcp/summaries.hpp"

namespace vorlaquin::mcp {

using Json = nlohmann::json;

namespace {

const Json& cell_member(const Json& object, std::string_view key) {
    static const Json absent;
    if (!object.is_object()) return absent;
    const auto it = object.find(key);
    return it == object.end() ? absent : *it;
}

// Equal byte length and equal bytes once A-Z are mapped to a-z.
bool cell_phrase_repeats_label(std::string_view phrase, std::string_view label) {
    if (phrase.size() != label.size()) return false;
    for (std::size_t i = 0; i < phrase.size(); ++i) {
        auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(phrase[i]) != lower(label[i])) return false;
    }
    return true;
}

// JSON value equality where whole and floating-point numbers never equal each other (40 != 40.0).
bool cell_same_value(const Json& a, const Json& b) {
    const bool a_float = a.is_number_float();
    const bool b_float = b.is_number_float();
    if (a.is_number() && b.is_number() && a_float != b_float) return false;
    return a == b;
}

}  // namespace

std::string_view board_legend() {
    static constexpr std::string_view legend =
        "rank/prev = App Store / Play search position now / at the previous check (absent = not "
        "ranked in the checked results). estVol/estDiff = Vorlaquin ESTIMATES 0-100 modelled from "
        "search results (always present once checked). pop = REAL popularity 0-100 from a "
        "connected provider or import (absent when none) - never mix it up with estVol. opp = "
        "0-100 opportunity (demand x ease x rank headroom). verdict = Vorlaquin's call for the "
        "cell/row. brandSearch = the phrase is another app's name (its leader dwarfs the rest and "
        "is named after it): mostly navigational, people want that app; estDiffWithoutLeader = "
        "difficulty of the next 10 results. listingCover (own apps) = where the listing covers "
        "the phrase; words_split = App Store, all its words are in the name/subtitle/keyword "
        "field but not as the exact phrase in the name or subtitle. volatility (keyword detail) = "
        "0-100 churn of the top 10 between checks over 14 days (null under 3 checks); from 50 the "
        "results move a lot and drop alerts need twice the usual move.";
    return legend;
}

Json condense_cell(const Json& cell, std::string_view label) {
    static const FieldMap cell_fields{
        {"rank", "rank"}, {"prevRank", "prev"}, {"verdict", "verdict"}, {"opportunity", "opp"}};
    Json out = pick_fields(cell, cell_fields);
    if (!cell.is_object()) return out;

    const Json& phrase = cell_member(cell, "phrase");
    if (phrase.is_string() &&
        !cell_phrase_repeats_label(phrase.get_ref<const std::string&>(), label)) {
        out["phrase"] = phrase;
    }

    const Json& estimate = cell_member(cell, "estimate");
    const Json& volume = cell_member(estimate, "volume");
    if (!volume.is_null()) out["estVol"] = volume;
    const Json& difficulty = cell_member(estimate, "difficulty");
    if (!difficulty.is_null()) out["estDiff"] = difficulty;

    const Json& popularity = cell_member(cell, "popularity");
    const Json& score = cell_member(popularity, "score");
    if (!score.is_null()) {
        out["pop"] = score;
        out["popSource"] = cell_member(popularity, "source");
    }

    const Json& state = cell_member(cell, "popState");
    const std::string_view state_text =
        state.is_string() ? std::string_view(state.get_ref<const std::string&>()) : "unknown";
    if (state_text != "unknown") {
        out["popState"] = state_text;
        const Json& floor = cell_member(cell, "popFloor");
        if (!floor.is_null() && state_text != "listed") out["popFloor"] = floor;
        if (state_text == "below_floor") {
            // Demand shows only when the floor really capped the estimate.
            const Json& demand = cell_member(cell, "demand");
            if (!demand.is_null() && !cell_same_value(demand, volume)) out["demand"] = demand;
            const Json& last = cell_member(cell, "popLastReported");
            if (last.is_object()) out["popLastReported"] = last;
        }
    }

    const Json& brand = cell_member(cell, "brandSearch");
    if (brand.is_object()) {
        out["brandSearch"] =
            Json{{"leader", cell_member(brand, "leaderName")},
                 {"leaderRatings", cell_member(brand, "leaderRatings")},
                 {"estDiffWithoutLeader", cell_member(brand, "difficultyWithoutLeader")}};
    }
    const Json& cover = cell_member(cell, "listingCover");
    if (cover.is_string()) out["listingCover"] = cover;
    if (cell_member(cell, "checked") == false) out["checked"] = false;
    if (cell_member(cell, "overridden") == true) out["overridden"] = true;
    return out;
}

}  // namespace vorlaquin::mcp
