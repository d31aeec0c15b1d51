#include "vorlaquin/storage/estimate_inputs.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <stdexcept>

#include "vorlaquin/base/json.hpp"

namespace vorlaquin::storage {

namespace {

// A document that breaks its rules; caught at the parse_* edge and returned as text.
struct Unreadable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr std::array<std::string_view, 5> autocomplete_words{"suggested", "extended", "unsuggested",
                                                             "missing", "off"};
constexpr std::array<std::string_view, 4> density_words{"native", "measured", "carried", "default"};
constexpr std::array<std::string_view, 3> confidence_words{"low", "medium", "high"};

[[noreturn]] void fail(const std::string& message) {
    throw Unreadable(message);
}

const Json& required(const Json& j, const char* key) {
    if (!j.is_object()) fail("expected an object");
    auto it = j.find(key);
    if (it == j.end()) fail(std::string("missing key '") + key + "'");
    return *it;
}

std::string required_string(const Json& j, const char* key) {
    const auto& v = required(j, key);
    if (!v.is_string()) fail(std::string("key '") + key + "' must be a string");
    return v.get<std::string>();
}

std::uint64_t as_unsigned(const Json& v, const char* key) {
    if (!v.is_number_unsigned()) {
        fail(std::string("key '") + key + "' must be a non-negative integer");
    }
    return v.get<std::uint64_t>();
}

std::uint32_t required_u32(const Json& j, const char* key) {
    auto v = as_unsigned(required(j, key), key);
    if (v > UINT32_MAX) fail(std::string("key '") + key + "' is out of range");
    return static_cast<std::uint32_t>(v);
}

// Missing key and null both mean absent.
const Json* optional_value(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return nullptr;
    return &*it;
}

std::optional<std::string> optional_string(const Json& j, const char* key) {
    const auto* v = optional_value(j, key);
    if (v == nullptr) return std::nullopt;
    if (!v->is_string()) fail(std::string("key '") + key + "' must be a string or null");
    return v->get<std::string>();
}

template <std::size_t N>
std::size_t word_index(const std::array<std::string_view, N>& words, const std::string& text,
                       const char* what) {
    for (std::size_t i = 0; i < N; ++i) {
        if (words[i] == text) return i;
    }
    fail(std::string("unknown ") + what + " '" + text + "'");
}

// The shortest decimal that reads back as the same float, as a double JSON number.
Json float_number(float value) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    *res.ptr = '\0';
    return Json(std::strtod(buf, nullptr));
}

AutocompleteInput autocomplete_from_json(const Json& j) {
    AutocompleteInput a;
    a.kind = static_cast<AutocompleteKind>(
        word_index(autocomplete_words, required_string(j, "kind"), "autocomplete kind"));
    if (a.kind == AutocompleteKind::suggested) {
        a.prefix_chars = required_u32(j, "prefix_chars");
        a.position = required_u32(j, "position");
    }
    return a;
}

// Parses and rejects a key repeated inside any one object.
Json parse_unique_keys(std::string_view text) {
    std::vector<std::set<std::string>> open;
    Json::parser_callback_t check = [&](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) {
            open.emplace_back();
        } else if (event == Json::parse_event_t::object_end) {
            if (!open.empty()) open.pop_back();
        } else if (event == Json::parse_event_t::key && !open.empty()) {
            const auto& key = parsed.get_ref<const std::string&>();
            if (!open.back().insert(key).second) fail("duplicate key '" + key + "'");
        }
        return true;
    };
    return Json::parse(text.begin(), text.end(), check);
}

template <class T, class Parse>
Result<T, std::string> guarded(Parse&& parse) {
    try {
        return parse();
    } catch (const Unreadable& e) {
        return unexpected(std::string(e.what()));
    } catch (const Json::exception& e) {
        return unexpected(std::string(e.what()));
    }
}

}  // namespace

// Keys are set in writing order; nlohmann::json keeps object keys sorted, so the writers build
// ordered_json to keep the documented order.
namespace {
using Ordered = nlohmann::ordered_json;

Ordered app_ordered(const AppSummary& a) {
    Ordered o = Ordered::object();
    o["store"] = enum_text(a.store);
    o["id"] = a.id;
    o["name"] = a.name;
    auto text = [](const std::optional<std::string>& t) { return t ? Ordered(*t) : Ordered(); };
    o["subtitle"] = text(a.subtitle);
    o["developer"] = text(a.developer);
    o["icon_url"] = text(a.icon_url);
    o["store_url"] = text(a.store_url);
    o["genre"] = text(a.genre);
    o["rating_count"] = a.rating_count;
    o["rating"] =
        a.rating && std::isfinite(*a.rating) ? Ordered(float_number(*a.rating)) : Ordered();
    o["installs"] = a.installs ? Ordered(*a.installs) : Ordered();
    return o;
}

Ordered inputs_ordered(const EstimateInputs& in) {
    Ordered o = Ordered::object();
    o["result_count"] = in.result_count;
    o["top_considered"] = in.top_considered;
    o["with_details"] = in.with_details;
    Ordered ac = Ordered::object();
    ac["kind"] = autocomplete_words[static_cast<std::size_t>(in.autocomplete.kind)];
    if (in.autocomplete.kind == AutocompleteKind::suggested) {
        ac["prefix_chars"] = in.autocomplete.prefix_chars;
        ac["position"] = in.autocomplete.position;
    }
    o["autocomplete"] = std::move(ac);
    Ordered density = Ordered::object();
    density["value"] = std::isfinite(in.density.value) ? Ordered(in.density.value) : Ordered();
    density["source"] = density_words[static_cast<std::size_t>(in.density.source)];
    o["density"] = std::move(density);
    return o;
}

std::string compact(const Ordered& o) {
    return o.dump(-1, ' ', false, Ordered::error_handler_t::replace);
}
}  // namespace

void app_summary_to_json(Json& j, const AppSummary& app) {
    j = Json::parse(compact(app_ordered(app)));
}

void app_summary_from_json(const Json& j, AppSummary& a) {
    // The same eleven values as a list, in the object form's key order.
    if (j.is_array()) {
        static constexpr const char* keys[] = {"store",     "id",        "name",     "subtitle",
                                               "developer", "icon_url",  "store_url", "genre",
                                               "rating_count", "rating", "installs"};
        if (j.size() != std::size(keys)) fail("an app summary list must hold 11 values");
        Json object = Json::object();
        for (std::size_t i = 0; i < std::size(keys); ++i) object[keys[i]] = j[i];
        app_summary_from_json(object, a);
        return;
    }
    a.store = static_cast<Store>(
        word_index(EnumText<Store>::words, required_string(j, "store"), "store"));
    a.id = required_string(j, "id");
    a.name = required_string(j, "name");
    a.subtitle = optional_string(j, "subtitle");
    a.developer = optional_string(j, "developer");
    a.icon_url = optional_string(j, "icon_url");
    a.store_url = optional_string(j, "store_url");
    a.genre = optional_string(j, "genre");
    a.rating_count = as_unsigned(required(j, "rating_count"), "rating_count");
    a.rating.reset();
    if (const auto* r = optional_value(j, "rating")) {
        if (!r->is_number()) fail("key 'rating' must be a number or null");
        a.rating = r->get<float>();
    }
    a.installs.reset();
    if (const auto* n = optional_value(j, "installs")) a.installs = as_unsigned(*n, "installs");
}

void to_json(Json& j, const EstimateInputs& inputs) {
    j = Json::parse(compact(inputs_ordered(inputs)));
}

void from_json(const Json& j, EstimateInputs& in) {
    in.result_count = required_u32(j, "result_count");
    in.top_considered = required_u32(j, "top_considered");
    in.with_details = required_u32(j, "with_details");
    in.autocomplete = autocomplete_from_json(required(j, "autocomplete"));
    const auto& density = required(j, "density");
    const auto& value = required(density, "value");
    if (!value.is_number()) fail("key 'value' must be a number");
    in.density.value = value.get<double>();
    in.density.source = static_cast<DensityOrigin>(
        word_index(density_words, required_string(density, "source"), "density source"));
}

std::string estimate_inputs_to_json(const EstimateInputs& inputs) {
    return compact(inputs_ordered(inputs));
}

Result<EstimateInputs, std::string> parse_estimate_inputs(std::string_view text) {
    return guarded<EstimateInputs>([&] { return parse_unique_keys(text).get<EstimateInputs>(); });
}

std::string app_summaries_to_json(const std::vector<AppSummary>& apps) {
    Ordered list = Ordered::array();
    for (const auto& app : apps) list.push_back(app_ordered(app));
    return compact(list);
}

Result<std::vector<AppSummary>, std::string> parse_app_summaries(std::string_view text) {
    return guarded<std::vector<AppSummary>>([&] {
        auto doc = parse_unique_keys(text);
        if (!doc.is_array()) fail("expected an array of app summaries");
        std::vector<AppSummary> apps(doc.size());
        for (std::size_t i = 0; i < doc.size(); ++i) app_summary_from_json(doc[i], apps[i]);
        return apps;
    });
}

Result<AppSummary, std::string> parse_app_summary(std::string_view text) {
    return guarded<AppSummary>([&] {
        AppSummary app;
        app_summary_from_json(parse_unique_keys(text), app);
        return app;
    });
}

std::optional<EstimateConfidence> parse_confidence(std::string_view text) {
    for (std::size_t i = 0; i < confidence_words.size(); ++i) {
        if (confidence_words[i] == text) return static_cast<EstimateConfidence>(i);
    }
    return std::nullopt;
}

std::string_view confidence_text(EstimateConfidence confidence) {
    return confidence_words[static_cast<std::size_t>(confidence)];
}

std::string scoring_fp_text(std::uint64_t fingerprint) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(fingerprint));
    return buf;
}

}  // namespace vorlaquin::storage
