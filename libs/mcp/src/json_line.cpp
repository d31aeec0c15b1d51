#include "json_line.hpp"

namespace vorlaquin::mcp {

using nlohmann::json;

Result<json, std::string> parse_json_line(std::string_view text) {
    bool too_deep = false;
    auto guard = [&](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= max_json_depth) {
            too_deep = true;
        }
        return !too_deep;
    };
    try {
        json value = json::parse(text.begin(), text.end(), guard);
        if (too_deep) return unexpected("nesting deeper than " + std::to_string(max_json_depth) + " levels");
        return value;
    } catch (const json::parse_error& e) {
        if (too_deep) return unexpected("nesting deeper than " + std::to_string(max_json_depth) + " levels");
        return unexpected("invalid JSON at byte " + std::to_string(e.byte));
    } catch (const json::out_of_range&) {
        // A number beyond a double's range ("1E400") is refused this way, not as a parse error.
        return unexpected(std::string("a number is out of range"));
    }
}

}  // namespace vorlaquin::mcp
