#include "vorlaquin/mcp/json_shape.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

namespace vorlaquin::mcp {

using Json = nlohmann::json;

void weekly_points(Json& value) {
    if (!value.is_array()) return;
    const std::size_t n = value.size();
    Json kept = Json::array();
    for (std::size_t i = 0; i < n; ++i) {
        if ((n - 1 - i) % 7 == 0) kept.push_back(std::move(value[i]));
    }
    value = std::move(kept);
}

Json round1(const Json& number) {
    if (!number.is_number()) return nullptr;
    const double rounded = std::round(number.get<double>() * 10.0) / 10.0;
    if (!std::isfinite(rounded)) return nullptr;
    return rounded;
}

}  // namespace vorlaquin::mcp
