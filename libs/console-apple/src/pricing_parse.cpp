// The pure steps of the pricing reads: price point territories, price records, the price tables
// of in-app purchases and subscriptions, and price ladders.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "resources.hpp"
#include "vorlaquin/console-apple/jsonapi.hpp"
#include "vorlaquin/console-apple/pricing.hpp"

namespace vorlaquin::console_apple {

namespace {

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

// Standard or URL-safe Base64, '=' dropped wherever it stands; none for any other character or a
// dangling single character.
std::optional<std::string> decode_base64_either(std::string_view text) {
    std::string out;
    std::uint32_t bits = 0;
    int held = 0;
    std::size_t count = 0;
    for (char c : text) {
        if (c == '=') continue;
        const int value = base64_value(c);
        if (value < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        held += 6;
        ++count;
        if (held >= 8) {
            held -= 8;
            out += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    if (count % 4 == 1) return std::nullopt;
    return out;
}

std::optional<double> price_value(const Json& resource) {
    const Json* value = nullptr;
    if (resource.is_object()) {
        auto attributes = resource.find("attributes");
        if (attributes != resource.end() && attributes->is_object()) {
            auto it = attributes->find("customerPrice");
            if (it != attributes->end()) value = &*it;
        }
    }
    if (value == nullptr) return std::nullopt;
    double price = 0;
    if (value->is_number()) {
        price = value->get<double>();
    } else if (value->is_string()) {
        std::string_view text = value->get_ref<const std::string&>();
        if (text.starts_with('+')) text.remove_prefix(1);
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), price);
        if (ec != std::errc() || end != text.data() + text.size() || text.empty())
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(price)) return std::nullopt;
    return price;
}

std::optional<std::string> relationship_id(const Json& resource, std::string_view name) {
    const std::string pointer = "/relationships/" + std::string(name) + "/data/id";
    return string_at(resource, pointer.c_str());
}

std::optional<Day> date_attribute(const Json& resource, const char* name) {
    auto text = string_attribute(resource, name);
    if (!text || text->size() < 10) return std::nullopt;
    return parse_day(std::string_view(*text).substr(0, 10));
}

bool in_force(const AscPriceEntry& entry, Day day) {
    return (!entry.start_date || *entry.start_date <= day) &&
           (!entry.end_date || *entry.end_date > day);
}

// The latest start in force wins; a missing start is the earliest; ties go to the later entry.
const AscPriceEntry* best_in_force(const std::vector<const AscPriceEntry*>& entries, Day day,
                                   bool skip_preserved) {
    const AscPriceEntry* best = nullptr;
    for (const AscPriceEntry* entry : entries) {
        if (skip_preserved && entry->preserved) continue;
        if (!in_force(*entry, day)) continue;
        if (best == nullptr || !best->start_date ||
            (entry->start_date && *entry->start_date >= *best->start_date)) {
            best = entry;
        }
    }
    return best;
}

std::map<std::string, std::vector<const AscPriceEntry*>> by_territory(
    const std::vector<AscPriceEntry>& entries) {
    std::map<std::string, std::vector<const AscPriceEntry*>> grouped;
    for (const auto& entry : entries) grouped[entry.territory].push_back(&entry);
    return grouped;
}

ScheduledPrice scheduled_from(const AscPriceEntry& entry) {
    return {entry.id, entry.price_point_id, entry.customer_price, entry.start_date, entry.end_date};
}

// The entries starting after `today`, ascending by start (stable).
std::vector<const AscPriceEntry*> later_changes(const std::vector<const AscPriceEntry*>& entries,
                                                Day today, bool skip_preserved) {
    std::vector<const AscPriceEntry*> later;
    for (const AscPriceEntry* entry : entries) {
        if (skip_preserved && entry->preserved) continue;
        if (entry->start_date && *entry->start_date > today) later.push_back(entry);
    }
    std::stable_sort(later.begin(), later.end(),
                     [](const auto* a, const auto* b) { return *a->start_date < *b->start_date; });
    return later;
}

}  // namespace

std::optional<std::string> price_point_territory(const Json& point) {
    if (auto territory = relationship_id(point, "territory")) return territory;
    auto id = point.is_object() ? json_string(point, "id") : std::nullopt;
    if (!id) return std::nullopt;
    auto decoded = decode_base64_either(*id);
    if (!decoded) return std::nullopt;
    auto parsed = parse_json(*decoded);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return json_string(*parsed, "t");
}

std::vector<AscPriceEntry> parse_price_entries(const std::vector<Json>& data,
                                               const std::vector<Json>& included,
                                               std::string_view relationship) {
    struct Point {
        double price;
        std::optional<std::string> territory;
    };
    std::map<std::string, Point> points;
    for (const auto& item : included) {
        if (!item.is_object()) continue;
        auto type = json_string(item, "type");
        if (!type || type->size() <= 10 || !type->ends_with("PricePoints")) continue;
        auto id = json_string(item, "id");
        auto price = price_value(item);
        if (!id || !price) continue;
        points[*id] = Point{*price, price_point_territory(item)};
    }
    std::vector<AscPriceEntry> entries;
    for (const auto& item : data) {
        auto point_id = relationship_id(item, relationship);
        if (!point_id) continue;
        auto point = points.find(*point_id);
        if (point == points.end()) continue;
        auto territory = relationship_id(item, "territory");
        if (!territory) territory = point->second.territory;
        if (!territory) continue;
        auto id = item.is_object() ? json_string(item, "id") : std::nullopt;
        if (!id) continue;
        AscPriceEntry entry;
        entry.id = std::move(*id);
        entry.territory = std::move(*territory);
        entry.price_point_id = *point_id;
        entry.customer_price = point->second.price;
        entry.start_date = date_attribute(item, "startDate");
        entry.end_date = date_attribute(item, "endDate");
        auto preserved = item.find("attributes");
        if (preserved != item.end() && preserved->is_object()) {
            auto flag = preserved->find("preserved");
            entry.preserved = flag != preserved->end() && flag->is_boolean() && flag->get<bool>();
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

AscPriceTable iap_price_table(const std::vector<AscPriceEntry>& manual,
                              const std::vector<AscPriceEntry>& automatic, Day today) {
    AscPriceTable table;
    for (const auto& [territory, entries] : by_territory(automatic)) {
        if (const auto* best = best_in_force(entries, today, false)) {
            table.current[territory] = {best->price_point_id, best->customer_price};
        }
    }
    for (const auto& [territory, entries] : by_territory(manual)) {
        if (const auto* best = best_in_force(entries, today, false)) {
            table.current[territory] = {best->price_point_id, best->customer_price};
            table.manual.insert(territory);
        }
        auto later = later_changes(entries, today, false);
        if (later.empty()) continue;
        auto& scheduled = table.scheduled[territory];
        for (const auto* entry : later) scheduled.push_back(scheduled_from(*entry));
    }
    return table;
}

AscPriceTable subscription_price_table(const std::vector<AscPriceEntry>& entries, Day today) {
    AscPriceTable table;
    for (const auto& [territory, list] : by_territory(entries)) {
        const AscPriceEntry* current = best_in_force(list, today, true);
        if (current == nullptr) current = best_in_force(list, today, false);
        auto later = later_changes(list, today, true);
        std::size_t first_later = 0;
        if (current != nullptr) {
            table.current[territory] = {current->price_point_id, current->customer_price};
        } else if (!later.empty()) {
            table.current[territory] = {later[0]->price_point_id, later[0]->customer_price};
            table.first_start[territory] = *later[0]->start_date;
            first_later = 1;
        }
        if (later.size() <= first_later) continue;
        auto& scheduled = table.scheduled[territory];
        for (std::size_t i = first_later; i < later.size(); ++i) {
            scheduled.push_back(scheduled_from(*later[i]));
        }
    }
    return table;
}

PriceLadders build_price_ladders(const std::vector<Json>& points) {
    PriceLadders ladders;
    for (const auto& point : points) {
        auto id = point.is_object() ? json_string(point, "id") : std::nullopt;
        auto price = price_value(point);
        auto territory = price_point_territory(point);
        if (!id || !price || !territory) continue;
        ladders[*territory].push_back({std::move(*id), *price});
    }
    for (auto& [territory, ladder] : ladders) {
        std::stable_sort(ladder.begin(), ladder.end(),
                         [](const PricePoint& a, const PricePoint& b) {
                             return std::strong_order(a.price, b.price) < 0;
                         });
    }
    return ladders;
}

Result<std::string, AscError> check_price_point_id(std::string_view id) {
    const bool ok = !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '-' || c == '=' || c == '_';
    });
    if (!ok) {
        return unexpected(
            AscError::invalid_input("invalid price point id '" + std::string(id) + "'"));
    }
    return std::string(id);
}

}  // namespace vorlaquin::console_apple
