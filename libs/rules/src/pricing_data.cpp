#include "vorlaquin/rules/pricing_data.hpp"

#include <cmath>
#include <set>
#include <stdexcept>

#include "vorlaquin/base/data_bundle.hpp"
#include "vorlaquin/base/json.hpp"

namespace vorlaquin::rules {

namespace {

// A read fault with the path of the offending key; it never leaves this file.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string child(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

const Json& require_member(const Json& j, std::string_view key, const std::string& path) {
    auto it = j.find(key);
    if (it == j.end()) throw ReadError(child(path, key) + ": missing");
    return *it;
}

// Absent and null both mean none.
const Json* optional_member(const Json& j, std::string_view key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return nullptr;
    return &*it;
}

void expect_object(const Json& j, const std::string& path) {
    if (!j.is_object()) throw ReadError(path + ": expected an object");
}

std::string read_string(const Json& j, const std::string& path) {
    if (!j.is_string()) throw ReadError(path + ": expected a string");
    return j.get<std::string>();
}

double read_double(const Json& j, const std::string& path) {
    if (!j.is_number()) throw ReadError(path + ": expected a number");
    return j.get<double>();
}

std::uint8_t read_u8(const Json& j, const std::string& path) {
    if (j.is_number_unsigned() && j.get<std::uint64_t>() <= 255) {
        return static_cast<std::uint8_t>(j.get<std::uint64_t>());
    }
    if (j.is_number_integer() && j.get<std::int64_t>() >= 0 && j.get<std::int64_t>() <= 255) {
        return static_cast<std::uint8_t>(j.get<std::int64_t>());
    }
    throw ReadError(path + ": expected a whole number from 0 to 255");
}

PriceStyle read_style(const Json& j, const std::string& path) {
    auto style = parse_price_style(read_string(j, path));
    if (!style) throw ReadError(path + ": unknown price style \"" + j.get<std::string>() + "\"");
    return *style;
}

std::string required_string(const Json& j, std::string_view key, const std::string& path) {
    return read_string(require_member(j, key, path), child(path, key));
}

std::optional<std::string> optional_string(const Json& j, std::string_view key,
                                           const std::string& path) {
    const Json* v = optional_member(j, key);
    if (!v) return std::nullopt;
    return read_string(*v, child(path, key));
}

std::optional<double> optional_double(const Json& j, std::string_view key,
                                      const std::string& path) {
    const Json* v = optional_member(j, key);
    if (!v) return std::nullopt;
    return read_double(*v, child(path, key));
}

const Json& required_array(const Json& j, std::string_view key, const std::string& path) {
    const Json& v = require_member(j, key, path);
    if (!v.is_array()) throw ReadError(child(path, key) + ": expected an array");
    return v;
}

const Json& required_object(const Json& j, std::string_view key, const std::string& path) {
    const Json& v = require_member(j, key, path);
    expect_object(v, child(path, key));
    return v;
}

TierDef read_tier(const Json& j, const std::string& path) {
    expect_object(j, path);
    TierDef t;
    t.tier = read_u8(require_member(j, "tier", path), child(path, "tier"));
    t.share = read_double(require_member(j, "share", path), child(path, "share"));
    t.min_index = read_double(require_member(j, "min_index", path), child(path, "min_index"));
    return t;
}

CountryEconomics read_country(const Json& j, const std::string& path) {
    expect_object(j, path);
    CountryEconomics c;
    c.iso3 = required_string(j, "iso3", path);
    c.name = required_string(j, "name", path);
    if (const Json* tier = optional_member(j, "tier")) c.tier = read_u8(*tier, child(path, "tier"));
    c.ppp = optional_double(j, "ppp", path);
    c.atlas = optional_double(j, "atlas", path);
    c.big_mac_usd = optional_double(j, "big_mac_usd", path);
    c.stream_usd = optional_double(j, "stream_usd", path);
    return c;
}

PriceStyles read_styles(const Json& j, const std::string& path) {
    expect_object(j, path);
    PriceStyles s;
    s.default_style = read_style(require_member(j, "default", path), child(path, "default"));
    s.default_whole =
        read_style(require_member(j, "default_whole", path), child(path, "default_whole"));
    const std::string by_path = child(path, "by_currency");
    for (const auto& [code, style] : required_object(j, "by_currency", path).items()) {
        s.by_currency.emplace(code, read_style(style, child(by_path, code)));
    }
    const std::string whole_path = child(path, "whole_currencies");
    std::size_t i = 0;
    for (const Json& code : required_array(j, "whole_currencies", path)) {
        s.whole_currencies.push_back(
            read_string(code, whole_path + "[" + std::to_string(i++) + "]"));
    }
    return s;
}

DataSource read_source(const Json& j, const std::string& path) {
    expect_object(j, path);
    DataSource s;
    s.id = required_string(j, "id", path);
    s.title = required_string(j, "title", path);
    s.publisher = required_string(j, "publisher", path);
    s.url = required_string(j, "url", path);
    s.licence = required_string(j, "licence", path);
    s.licence_url = optional_string(j, "licence_url", path);
    s.attribution = optional_string(j, "attribution", path);
    s.last_updated = optional_string(j, "last_updated", path);
    s.retrieved = optional_string(j, "retrieved", path);
    return s;
}

PricingData read_pricing_data(const Json& j) {
    if (!j.is_object()) throw ReadError("expected an object");
    PricingData d;
    d.version = required_string(j, "version", "");
    std::size_t i = 0;
    for (const Json& t : required_array(j, "tiers", "")) {
        d.tiers.push_back(read_tier(t, "tiers[" + std::to_string(i++) + "]"));
    }
    for (const auto& [code, c] : required_object(j, "countries", "").items()) {
        d.countries.emplace(code, read_country(c, "countries." + code));
    }
    d.reference = required_string(j, "reference", "");
    d.price_styles = read_styles(require_member(j, "price_styles", ""), "price_styles");
    i = 0;
    for (const Json& s : required_array(j, "sources", "")) {
        d.sources.push_back(read_source(s, "sources[" + std::to_string(i++) + "]"));
    }
    return d;
}

bool is_upper_code(std::string_view code, std::size_t length) {
    if (code.size() != length) return false;
    for (char c : code) {
        if (c < 'A' || c > 'Z') return false;
    }
    return true;
}

void put_optional(Json& j, std::string_view key, const std::optional<std::string>& v) {
    j[std::string(key)] = v ? Json(*v) : Json(nullptr);
}

template <class T>
void put_if_present(Json& j, std::string_view key, const std::optional<T>& v) {
    if (v) j[std::string(key)] = *v;
}

}  // namespace

Result<PricingData, std::string> pricing_data_from_json(const nlohmann::json& j) {
    try {
        return read_pricing_data(j);
    } catch (const ReadError& e) {
        return unexpected(std::string("pricing data: ") + e.what());
    } catch (const Json::exception& e) {
        return unexpected(std::string("pricing data: ") + e.what());
    }
}

Result<PricingData, std::string> parse_pricing_data(std::string_view text) {
    auto j = parse_json(text);
    if (!j) return unexpected("pricing data: " + j.error());
    return pricing_data_from_json(*j);
}

void to_json(nlohmann::json& j, const DataSource& s) {
    j = Json::object();
    j["id"] = s.id;
    j["title"] = s.title;
    j["publisher"] = s.publisher;
    j["url"] = s.url;
    j["licence"] = s.licence;
    put_optional(j, "licence_url", s.licence_url);
    put_optional(j, "attribution", s.attribution);
    put_optional(j, "last_updated", s.last_updated);
    put_optional(j, "retrieved", s.retrieved);
}

void to_json(nlohmann::json& j, const PricingData& d) {
    j = Json::object();
    j["version"] = d.version;
    Json tiers = Json::array();
    for (const TierDef& t : d.tiers) {
        tiers.push_back({{"tier", t.tier}, {"share", t.share}, {"min_index", t.min_index}});
    }
    j["tiers"] = std::move(tiers);
    Json countries = Json::object();
    for (const auto& [code, c] : d.countries) {
        Json e = {{"iso3", c.iso3}, {"name", c.name}};
        put_if_present(e, "tier", c.tier);
        put_if_present(e, "ppp", c.ppp);
        put_if_present(e, "atlas", c.atlas);
        put_if_present(e, "big_mac_usd", c.big_mac_usd);
        put_if_present(e, "stream_usd", c.stream_usd);
        countries[code] = std::move(e);
    }
    j["countries"] = std::move(countries);
    j["reference"] = d.reference;
    Json by_currency = Json::object();
    for (const auto& [code, style] : d.price_styles.by_currency) {
        by_currency[code] = price_style_name(style);
    }
    j["price_styles"] = {{"default", price_style_name(d.price_styles.default_style)},
                         {"default_whole", price_style_name(d.price_styles.default_whole)},
                         {"by_currency", std::move(by_currency)},
                         {"whole_currencies", d.price_styles.whole_currencies}};
    j["sources"] = d.sources;
}

std::vector<std::string> validate_pricing_data(const PricingData& d) {
    std::vector<std::string> problems;
    if (d.version.empty()) problems.emplace_back("version is empty");

    if (d.tiers.empty()) problems.emplace_back("tiers is empty");
    std::set<std::uint8_t> tiers_seen;
    for (const TierDef& t : d.tiers) {
        const std::string name = "tier " + std::to_string(t.tier);
        if (!tiers_seen.insert(t.tier).second) problems.push_back(name + " is listed twice");
        if (!(std::isfinite(t.share) && t.share > 0.0)) {
            problems.push_back(name + " share must be positive");
        }
        if (!(std::isfinite(t.min_index) && t.min_index >= 0.0)) {
            problems.push_back(name + " min_index must be zero or more");
        }
    }

    std::map<std::string, std::string> iso3_owner;
    for (const auto& [code, c] : d.countries) {
        if (!is_upper_code(code, 2)) {
            problems.push_back("country code " + code + " must be two upper-case letters");
        }
        if (!is_upper_code(c.iso3, 3)) {
            problems.push_back(code + ".iso3 must be three upper-case letters");
        } else if (auto [it, fresh] = iso3_owner.emplace(c.iso3, code); !fresh) {
            problems.push_back(code + ".iso3 " + c.iso3 + " is also used by " + it->second);
        }
        if (c.name.empty()) problems.push_back(code + ".name is empty");
        if (c.tier && !tiers_seen.contains(*c.tier)) {
            problems.push_back(code + ".tier " + std::to_string(*c.tier) +
                               " has no tier definition");
        }
        const std::pair<std::string_view, const std::optional<double>*> figures[] = {
            {"ppp", &c.ppp},
            {"atlas", &c.atlas},
            {"big_mac_usd", &c.big_mac_usd},
            {"stream_usd", &c.stream_usd}};
        for (const auto& [key, value] : figures) {
            if (*value && !(std::isfinite(**value) && **value > 0.0)) {
                problems.push_back(code + "." + std::string(key) + " must be positive");
            }
        }
    }

    if (!d.countries.contains(d.reference)) {
        problems.push_back("reference " + d.reference + " is not a listed country");
    }

    for (const auto& [code, style] : d.price_styles.by_currency) {
        if (!is_upper_code(code, 3)) {
            problems.push_back("currency code " + code + " must be three upper-case letters");
        }
    }
    for (const std::string& code : d.price_styles.whole_currencies) {
        if (!is_upper_code(code, 3)) {
            problems.push_back("currency code " + code + " must be three upper-case letters");
        }
    }

    if (d.sources.empty()) problems.emplace_back("sources is empty");
    for (std::size_t i = 0; i < d.sources.size(); ++i) {
        const DataSource& s = d.sources[i];
        const std::pair<std::string_view, const std::string*> texts[] = {
            {"id", &s.id},
            {"title", &s.title},
            {"publisher", &s.publisher},
            {"url", &s.url},
            {"licence", &s.licence}};
        for (const auto& [key, value] : texts) {
            if (value->empty()) {
                problems.push_back("sources[" + std::to_string(i) + "]." + std::string(key) +
                                   " is empty");
            }
        }
    }
    return problems;
}

Result<PricingData, std::vector<std::string>> load_bundled_pricing_data() {
    auto text = bundled_file(kPricingDataPath);
    if (!text) {
        return unexpected(std::vector<std::string>{
            "pricing data: " + std::string(kPricingDataPath) + " is not in the data bundle"});
    }
    auto data = parse_pricing_data(*text);
    if (!data) return unexpected(std::vector<std::string>{data.error()});
    auto problems = validate_pricing_data(*data);
    if (!problems.empty()) return unexpected(std::move(problems));
    return std::move(*data);
}

}  // namespace vorlaquin::rules
