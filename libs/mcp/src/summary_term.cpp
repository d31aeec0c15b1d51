#include <nlohmann/json.hpp>

#include "summary_fields.hpp"
#include "vorlaquin/mcp/json_shape.hpp"
#include "vorlaquin/mcp/summaries.hpp"
#include "vorlaquin/mcp/tool_args.hpp"

namespace vorlaquin::mcp {

using Json = nlohmann::json;

namespace {

const Json& term_member(const Json& object, std::string_view key) {
    static const Json absent;
    if (!object.is_object()) return absent;
    const auto it = object.find(key);
    return it == object.end() ? absent : *it;
}

Json term_history(const Json& history, std::uint64_t history_points) {
    static const FieldMap point_fields{
        {"day", "day"}, {"rank", "rank"}, {"volume", "estVol"}, {"difficulty", "estDiff"}};
    Json out = Json::array();
    if (!history.is_array()) return out;
    const std::size_t n = history.size();
    const std::size_t start =
        history_points >= n ? 0 : n - static_cast<std::size_t>(history_points);
    for (std::size_t i = start; i < n; ++i) {
        Json point = pick_fields(history[i], point_fields);
        if (term_member(history[i], "unsure") == true) point["unsure"] = true;
        out.push_back(std::move(point));
    }
    return out;
}

Json term_top_app(const Json& entry) {
    const FieldMap& app_fields = summary_fields::app();
    Json app = pick_fields(term_member(entry, "app"), app_fields);
    app.erase("url");  // the detail never shows store links
    const auto subtitle = app.find("subtitle");
    if (subtitle != app.end() && subtitle->is_string()) {
        *subtitle = truncate_text(subtitle->get_ref<const std::string&>(), 120);
    }
    app["position"] = term_member(entry, "position");
    app["relevance"] = term_member(entry, "relevance");
    if (term_member(entry, "isMine") == true) app["isMine"] = true;
    const Json& matches = term_member(entry, "matches");
    if (matches.is_array()) {
        Json fields = Json::array();
        for (const Json& match : matches) {
            if (match.is_object() && match.contains("field")) fields.push_back(match.at("field"));
        }
        if (!fields.empty()) app["matchesIn"] = std::move(fields);
    }
    return app;
}

}  // namespace

Json summarize_term(const Json& term, std::uint64_t history_points, std::uint64_t top_apps) {
    static const FieldMap market_fields{
        {"country", "country"}, {"name", "name"}, {"searchLanguage", "language"}};
    const Json& label_value = term_member(term, "label");
    const std::string label =
        label_value.is_string() ? label_value.get<std::string>() : std::string();
    const Json& cell = term_member(term, "cell");
    const Json& history = term_member(cell, "history");

    Json top = Json::array();
    const Json& entries = term_member(term, "top");
    if (entries.is_array()) {
        for (std::size_t i = 0; i < entries.size() && i < top_apps; ++i)
            top.push_back(term_top_app(entries[i]));
    }

    Json origin;
    const Json& provenance = term_member(term, "provenance");
    const Json& estimate = term_member(cell, "estimate");
    if (provenance.is_object()) {
        origin = strip_nulls(provenance);
    } else if (!term_member(estimate, "volume").is_null() ||
               !term_member(estimate, "difficulty").is_null()) {
        origin = "not recorded";
    }

    return Json{
        {"checkedAt", term_member(term, "checkedAt")},
        {"estimateOrigin", std::move(origin)},
        {"history", term_history(history, history_points)},
        {"historyTotal", static_cast<std::uint64_t>(history.is_array() ? history.size() : 0)},
        {"keywordId", term_member(term, "keywordId")},
        {"label", label},
        {"legend", board_legend()},
        {"market", pick_fields(term_member(term, "market"), market_fields)},
        {"now", condense_cell(cell, label)},
        {"projectId", term_member(term, "projectId")},
        {"search", term_member(term, "search")},
        {"topApps", std::move(top)},
        {"volatility", term_member(term, "volatility")}};
}

}  // namespace vorlaquin::mcp
