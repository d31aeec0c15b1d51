#include "vorlaquin/ai/models.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "vorlaquin/base/json.hpp"

namespace vorlaquin::ai {

namespace {

constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();

// A "priority" that is an integer within the signed 64-bit range; larger positive integers and
// anything else sort last.
std::int64_t sort_key(const Json& element) {
    const auto it = element.find("priority");
    if (it == element.end()) return kLast;
    if (it->is_number_integer() && !it->is_number_unsigned()) return it->get<std::int64_t>();
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        return value > static_cast<std::uint64_t>(kLast) ? kLast : static_cast<std::int64_t>(value);
    }
    return kLast;
}

std::string fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

}  // namespace

std::optional<std::vector<ModelEntry>> read_codex_model_cache(std::string_view text) {
    auto parsed = parse_json(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const auto models = parsed->find("models");
    if (models == parsed->end() || !models->is_array()) return std::nullopt;

    std::vector<std::pair<std::int64_t, ModelEntry>> keyed;
    for (const Json& element : *models) {
        if (!element.is_object()) continue;
        if (auto visibility = element.find("visibility");
            visibility != element.end() && visibility->is_string() &&
            visibility->get<std::string>() != "list") {
            continue;
        }
        auto slug = json_string(element, "slug");
        if (!slug) continue;
        ModelEntry entry;
        entry.id = std::move(*slug);
        if (auto levels = element.find("supported_reasoning_levels");
            levels != element.end() && levels->is_array()) {
            for (const Json& level : *levels) {
                if (auto effort = level.is_object() ? json_string(level, "effort") : std::nullopt) {
                    entry.efforts.push_back(std::move(*effort));
                }
            }
        }
        auto label = json_string(element, "display_name");
        entry.label = label && !label->empty() ? std::move(*label) : entry.id;
        keyed.emplace_back(sort_key(element), std::move(entry));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ModelEntry> out;
    out.reserve(keyed.size());
    for (auto& [key, entry] : keyed) out.push_back(std::move(entry));
    return out;
}

ModelEntry ollama_model_entry(std::string_view name) {
    return ModelEntry{std::string(name), std::string(name), {"low", "medium", "high"}};
}

std::string price_text(double price) {
    std::string text = fixed(price, 2);
    if (price > 0 && text == "0.00") text = fixed(price, 4);
    return text;
}

}  // namespace vorlaquin::ai
