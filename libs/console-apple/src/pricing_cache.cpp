// The pricing ladder cache: one small JSON file per product, kept for a week, written through a
// temporary file and a rename.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/console-apple/pricing.hpp"
#include "vorlaquin/console-apple/request.hpp"

namespace vorlaquin::console_apple {

namespace {

constexpr std::string_view kCacheTarget = "console_apple::pricing::cache";

using CacheJson = nlohmann::json;

// "iap-123.json" / "sub-123.json"; none for an id that could leave the folder or name anything
// but one plain file.
std::optional<std::string> cache_file_name(ProductKind kind, std::string_view product_id) {
    if (!check_resource_id(product_id)) return std::nullopt;
    return std::string(kind == ProductKind::InAppPurchase ? "iap-" : "sub-") +
           std::string(product_id) + ".json";
}

void cache_warning(std::string_view message, std::string_view error) {
    log_event(LogLevel::warn, kCacheTarget, message, {{"error", std::string(error)}});
}

Result<std::int64_t, std::string> read_at(const CacheJson& value) {
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() <=
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(value.get<std::uint64_t>());
    }
    return unexpected(std::string("`at` is not a 64-bit integer"));
}

Result<PricePoint, std::string> read_point(const CacheJson& value) {
    const CacheJson* id = nullptr;
    const CacheJson* price = nullptr;
    if (value.is_object()) {
        if (auto it = value.find("id"); it != value.end()) id = &*it;
        if (auto it = value.find("price"); it != value.end()) price = &*it;
    } else if (value.is_array() && value.size() == 2) {
        id = &value[0];
        price = &value[1];
    } else {
        return unexpected(std::string("a price point is not an object"));
    }
    if (id == nullptr || price == nullptr)
        return unexpected(std::string("a price point lacks `id` or `price`"));
    if (!id->is_string()) return unexpected(std::string("a price point `id` is not a string"));
    if (!price->is_number())
        return unexpected(std::string("a price point `price` is not a number"));
    return PricePoint{id->get<std::string>(), price->get<double>()};
}

}  // namespace

bool ladders_complete(const PriceLadders& ladders, std::uint64_t expected) {
    std::uint64_t filled = 0;
    for (const auto& [territory, ladder] : ladders) {
        if (!ladder.empty()) ++filled;
    }
    const double threshold = std::floor(static_cast<double>(expected) * 0.9);
    std::uint64_t needed = threshold >= 18446744073709551615.0
                               ? std::numeric_limits<std::uint64_t>::max()
                               : static_cast<std::uint64_t>(threshold);
    if (needed == 0) needed = 1;
    return filled >= needed;
}

std::string ladder_cache_text(std::int64_t at, const PriceLadders& ladders) {
    CacheJson table = CacheJson::object();
    for (const auto& [territory, ladder] : ladders) {
        CacheJson points = CacheJson::array();
        for (const auto& point : ladder) {
            // Object members come out sorted: "id" before "price"; a non-finite price is null.
            points.push_back({{"id", point.id},
                              {"price", std::isfinite(point.price) ? CacheJson(point.price)
                                                                   : CacheJson(nullptr)}});
        }
        table[territory] = std::move(points);
    }
    return CacheJson{{"at", at}, {"ladders", std::move(table)}}.dump();
}

Result<std::pair<std::int64_t, PriceLadders>, std::string> parse_ladder_cache(
    std::string_view text) {
    // The parser keeps the last of repeated names; a repeated field name makes the file unreadable.
    // Objects here hold two fields, so a short list per open object is the cheapest record.
    std::vector<std::vector<std::string>> seen;
    bool duplicate = false;
    const auto watch = [&](int depth, CacheJson::parse_event_t event, CacheJson& parsed) {
        if (event == CacheJson::parse_event_t::object_start) {
            seen.emplace_back();
        } else if (event == CacheJson::parse_event_t::object_end) {
            if (!seen.empty()) seen.pop_back();
        } else if (event == CacheJson::parse_event_t::key && !seen.empty() && depth != 2) {
            auto& names = seen.back();
            const auto& name = parsed.get_ref<const std::string&>();
            if (std::find(names.begin(), names.end(), name) != names.end()) {
                duplicate = true;
            } else {
                names.push_back(name);
            }
        }
        return true;
    };
    CacheJson document;
    try {
        document = CacheJson::parse(text.begin(), text.end(), watch);
    } catch (const CacheJson::exception& e) {
        return unexpected(std::string(e.what()));
    }
    if (duplicate) return unexpected(std::string("a field is given twice"));
    const CacheJson* at = nullptr;
    const CacheJson* ladders = nullptr;
    if (document.is_object()) {
        if (auto it = document.find("at"); it != document.end()) at = &*it;
        if (auto it = document.find("ladders"); it != document.end()) ladders = &*it;
    } else if (document.is_array() && document.size() == 2) {
        at = &document[0];
        ladders = &document[1];
    } else {
        return unexpected(std::string("the cache entry is not an object"));
    }
    if (at == nullptr || ladders == nullptr)
        return unexpected(std::string("the cache entry lacks `at` or `ladders`"));
    const std::int64_t read_time = VQ_TRY(read_at(*at));
    if (!ladders->is_object()) return unexpected(std::string("`ladders` is not an object"));
    PriceLadders out;
    for (const auto& [territory, points] : ladders->items()) {
        if (!points.is_array()) return unexpected(std::string("a ladder is not an array"));
        auto& ladder = out[territory];
        for (const auto& point : points) ladder.push_back(VQ_TRY(read_point(point)));
    }
    return std::pair{read_time, std::move(out)};
}

std::optional<PriceLadders> PricingLadderCache::load_ladders(
    ProductKind kind, std::string_view product_id, std::int64_t now,
    std::uint64_t expected_territories) const {
    const auto name = cache_file_name(kind, product_id);
    if (!name) return std::nullopt;
    std::lock_guard guard(lock_);
    std::ifstream file(folder_ / *name, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (file.bad()) return std::nullopt;
    auto entry = parse_ladder_cache(bytes.str());
    if (!entry) {
        cache_warning("pricing ladder cache unreadable; reading fresh", entry.error());
        return std::nullopt;
    }
    // Wide arithmetic: a far-off `at` cannot overflow the age.
    const __int128 age = static_cast<__int128>(now) - static_cast<__int128>(entry->first);
    if (age >= kLadderCacheMaxAgeSeconds) return std::nullopt;
    if (!ladders_complete(entry->second, expected_territories)) return std::nullopt;
    return std::move(entry->second);
}

void PricingLadderCache::save_ladders(ProductKind kind, std::string_view product_id,
                                      std::int64_t at, const PriceLadders& ladders) const {
    const auto name = cache_file_name(kind, product_id);
    if (!name) return;
    std::lock_guard guard(lock_);
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        cache_warning("could not write the pricing ladder cache", ec.message());
        return;
    }
    const std::string text = ladder_cache_text(at, ladders);
    const std::filesystem::path target = folder_ / *name;
    const std::filesystem::path temporary = folder_ / (*name + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out) {
            cache_warning("could not write the pricing ladder cache",
                          "cannot write " + temporary.filename().string());
            return;
        }
    }
    std::filesystem::rename(temporary, target, ec);
    if (ec) cache_warning("could not write the pricing ladder cache", ec.message());
}

}  // namespace vorlaquin::console_apple
