#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "summary_fields.hpp"
#include "vorlaquin/mcp/json_shape.hpp"
#include "vorlaquin/mcp/summaries.hpp"

namespace vorlaquin::mcp {

using Json = nlohmann::json;

namespace {

const Json& board_member(const Json& object, std::string_view key) {
    static const Json absent;
    if (!object.is_object()) return absent;
    const auto it = object.find(key);
    return it == object.end() ? absent : *it;
}

std::vector<std::string> board_tracked_markets(const Json& project) {
    std::vector<std::string> tracked;
    const Json& markets = board_member(project, "markets");
    if (!markets.is_array()) return tracked;
    for (const Json& code : markets) {
        if (code.is_string()) tracked.push_back(code.get<std::string>());
    }
    return tracked;
}

std::vector<std::string> board_shown_markets(const Json& project,
                                             const std::vector<std::string>& tracked,
                                             const BoardSummaryOptions& options) {
    if (options.markets) return *options.markets;
    if (tracked.size() <= 4) return tracked;
    const Json& main = board_member(project, "mainMarket");
    if (main.is_string()) return {main.get<std::string>()};
    return {tracked.front()};
}

bool board_section_selected(std::string_view id, std::string_view filter) {
    if (filter == "all") return true;
    if (filter == "active") return id != "hidden";
    return id == filter;
}

// A present member that is a number becomes its one-decimal rounding, any other present value null.
void board_add_rounded(Json& out, const Json& source, std::string_view from, const char* to) {
    const Json& value = board_member(source, from);
    if (value.is_null()) return;
    out[to] = value.is_number() ? round1(value) : Json();
}

Json board_row(const Json& row, const std::vector<std::string>& shown) {
    static const FieldMap summary_fields{{"bestRank", "best"},
                                         {"ranked", "ranked"},
                                         {"reviewsMedian", "reviewsMedian"},
                                         {"top10", "top10"},
                                         {"verdict", "verdict"}};
    const Json& label_value = board_member(row, "label");
    const std::string label =
        label_value.is_string() ? label_value.get<std::string>() : std::string();
    const Json& source_summary = board_member(row, "summary");
    Json summary = pick_fields(source_summary, summary_fields);
    board_add_rounded(summary, source_summary, "avgVolume", "estVol");
    board_add_rounded(summary, source_summary, "avgDifficulty", "estDiff");
    board_add_rounded(summary, source_summary, "avgPopularity", "pop");

    Json cells = Json::object();
    const Json& source_cells = board_member(row, "cells");
    if (source_cells.is_object()) {
        for (const std::string& code : shown) {
            const auto it = source_cells.find(code);
            if (it != source_cells.end()) cells[code] = condense_cell(*it, label);
        }
    }
    return Json{{"cells", std::move(cells)},
                {"keywordId", board_member(row, "keywordId")},
                {"label", label},
                {"source", board_member(row, "source")},
                {"summary", std::move(summary)}};
}

Json board_competitors(const Json& board, const BoardSummaryOptions& options) {
    static const FieldMap competitor_fields{{"aheadCount", "aheadOfUs"},
                                            {"behindCount", "behindUs"},
                                            {"missingCount", "ranksWhereWeDont"},
                                            {"relation", "relation"},
                                            {"sharedPhrases", "sharedPhrases"}};
    static const FieldMap app_fields{{"developer", "developer"}, {"id", "id"}, {"name", "name"}};
    const Json* source = &board_member(board, "competitors");
    if (options.markets && options.markets->size() == 1) {
        const Json& per_market =
            board_member(board_member(board, "competitorsByMarket"), options.markets->front());
        if (per_market.is_array()) source = &per_market;
    }
    Json out = Json::array();
    if (!source->is_array()) return out;
    std::set<std::string> seen;
    for (const Json& entry : *source) {
        if (out.size() == 10) break;
        const Json& app = board_member(entry, "app");
        const Json& id = board_member(app, "id");
        if (!seen.insert(id.is_string() ? id.get<std::string>() : std::string()).second) continue;
        Json competitor = pick_fields(entry, competitor_fields);
        competitor["app"] = pick_fields(app, app_fields);
        const Json& avg_rank = board_member(entry, "avgRank");
        competitor["avgRank"] = avg_rank.is_number() ? round1(avg_rank) : Json();
        out.push_back(std::move(competitor));
    }
    return out;
}

double board_greatest_cell_value(const Json& row, const char* key) {
    double greatest = -std::numeric_limits<double>::infinity();
    const Json& cells = board_member(row, "cells");
    if (!cells.is_object()) return greatest;
    for (const auto& cell : cells) {
        const Json& value = board_member(cell, key);
        if (value.is_number()) greatest = std::max(greatest, value.get<double>());
    }
    return greatest;
}

}  // namespace

double board_row_sort_key(const Json& row, std::string_view sort) {
    if (sort == "rank") {
        const Json& best = board_member(board_member(row, "summary"), "best");
        return best.is_number() ? best.get<double>() : std::numeric_limits<double>::infinity();
    }
    const char* key = sort == "opportunity"  ? "opp"
                      : sort == "estVolume"  ? "estVol"
                      : sort == "popularity" ? "pop"
                                             : nullptr;
    if (key == nullptr) return 0.0;
    return -board_greatest_cell_value(row, key);
}

Json summarize_board(const Json& board, const BoardSummaryOptions& options) {
    const Json& project = board_member(board, "project");
    const std::vector<std::string> tracked = board_tracked_markets(project);
    const std::vector<std::string> shown = board_shown_markets(project, tracked, options);

    Json other = Json::array();
    for (const std::string& code : tracked) {
        if (std::find(shown.begin(), shown.end(), code) == shown.end()) other.push_back(code);
    }

    Json row_counts = Json::object();
    Json sections = Json::object();
    Json truncated = Json::object();
    const Json& source_sections = board_member(board, "sections");
    if (source_sections.is_array()) {
        for (const Json& section : source_sections) {
            const Json& id_value = board_member(section, "id");
            const std::string id = id_value.is_string() ? id_value.get<std::string>() : "listing";
            const Json& rows_value = board_member(section, "rows");
            const std::size_t count = rows_value.is_array() ? rows_value.size() : 0;
            row_counts[id] = count;
            if (!board_section_selected(id, options.section)) continue;

            std::vector<Json> rows;
            rows.reserve(count);
            if (rows_value.is_array()) {
                for (const Json& row : rows_value) rows.push_back(board_row(row, shown));
            }
            if (options.sort != "board" && rows.size() >= 2) {
                std::vector<std::pair<double, std::size_t>> keys;
                keys.reserve(rows.size());
                for (std::size_t i = 0; i < rows.size(); ++i)
                    keys.emplace_back(board_row_sort_key(rows[i], options.sort), i);
                std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
                    return std::strong_order(a.first, b.first) < 0;
                });
                std::vector<Json> sorted;
                sorted.reserve(rows.size());
                for (const auto& [key, index] : keys) sorted.push_back(std::move(rows[index]));
                rows = std::move(sorted);
            }
            if (rows.size() > options.limit) {
                truncated[id] = rows.size();
                rows.resize(static_cast<std::size_t>(options.limit));
            }
            Json list = Json::array();
            for (Json& row : rows) list.push_back(std::move(row));
            sections[id] = std::move(list);
        }
    }

    Json shown_markets = Json::array();
    const Json& markets = board_member(board, "markets");
    if (markets.is_array()) {
        std::set<std::string> taken;
        for (const Json& market : markets) {
            const Json& country = board_member(market, "country");
            if (!country.is_string()) continue;
            const std::string& code = country.get_ref<const std::string&>();
            if (std::find(shown.begin(), shown.end(), code) == shown.end() ||
                !taken.insert(code).second)
                continue;
            shown_markets.push_back(Json{{"country", country},
                                         {"language", board_member(market, "searchLanguage")},
                                         {"name", board_member(market, "name")}});
        }
    }

    Json out{{"checkedAt", board_member(board, "checkedAt")},
             {"competitors", board_competitors(board, options)},
             {"legend", board_legend()},
             {"project", pick_fields(project, summary_fields::project())},
             {"rowCounts", std::move(row_counts)},
             {"sections", std::move(sections)},
             {"shownMarkets", std::move(shown_markets)}};
    const Json& avoid = board_member(board, "avoid");
    if (avoid.is_array() && !avoid.empty()) out["dontTarget"] = avoid;
    const Json& coverage = board_member(board, "listingCoverage");
    if (!coverage.is_null()) out["listingCoverage"] = coverage;
    if (!other.empty()) {
        out["otherMarkets"] = std::move(other);
        out["otherMarketsNote"] = "Pass markets:[...] to see these.";
    }
    if (!truncated.empty()) out["truncatedFrom"] = std::move(truncated);
    const Json& untracked = board_member(board, "untrackedWords");
    if (untracked.is_array() && !untracked.empty()) out["untrackedListingWords"] = untracked;
    return out;
}

}  // namespace vorlaquin::mcp
