#include "vorlaquin/rules/scoring_tables.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "vorlaquin/base/data_bundle.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text_words.hpp"
#include "audit/audit_tables_json.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {
namespace {

// Thrown inside this file only; parse_scoring_tables turns it into the error value.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const Json* member(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

const Json& required(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (value == nullptr) throw ReadError(std::string("missing ") + key);
    return *value;
}

const Json& as_object(const Json& value, const char* key) {
    if (!value.is_object()) throw ReadError(std::string(key) + ": expected an object");
    return value;
}

template <class T>
T read_unsigned(const Json& value, const char* key) {
    constexpr auto max = std::numeric_limits<T>::max();
    if (!value.is_number_integer() ||
        (value.is_number_unsigned() ? value.get<std::uint64_t>() > max
                                    : value.get<std::int64_t>() < 0)) {
        throw ReadError(std::string(key) + ": expected an unsigned integer up to " +
                        std::to_string(max));
    }
    return static_cast<T>(value.get<std::uint64_t>());
}

template <class T>
T required_unsigned(const Json& object, const char* key) {
    return read_unsigned<T>(required(object, key), key);
}

double read_double(const Json& value, const char* key) {
    if (!value.is_number()) throw ReadError(std::string(key) + ": expected a number");
    return value.get<double>();
}

double required_double(const Json& object, const char* key) {
    return read_double(required(object, key), key);
}

std::vector<std::string> read_texts(const Json& object, const char* key, bool is_required) {
    const Json* value = is_required ? &required(object, key) : member(object, key);
    std::vector<std::string> texts;
    if (value == nullptr) return texts;
    if (!value->is_array()) throw ReadError(std::string(key) + ": expected a list of texts");
    for (const auto& entry : *value) {
        if (!entry.is_string()) throw ReadError(std::string(key) + ": expected a list of texts");
        texts.push_back(entry.get<std::string>());
    }
    return texts;
}

VerdictThresholdsWire read_verdict(const Json& j) {
    VerdictThresholdsWire v;
    v.winning_max_rank = required_unsigned<std::uint32_t>(j, "winning_max_rank");
    v.climb_max_rank = required_unsigned<std::uint32_t>(j, "climb_max_rank");
    v.estimate_low_demand = required_unsigned<std::uint8_t>(j, "estimate_low_demand");
    v.estimate_modest_demand = required_unsigned<std::uint8_t>(j, "estimate_modest_demand");
    v.popularity_low_demand = required_unsigned<std::uint8_t>(j, "popularity_low_demand");
    v.popularity_modest_demand = required_unsigned<std::uint8_t>(j, "popularity_modest_demand");
    v.beatable_difficulty = required_unsigned<std::uint8_t>(j, "beatable_difficulty");
    if (const Json* v2 = member(j, "beatable_difficulty_v2")) {
        v.beatable_difficulty_v2 = read_unsigned<std::uint8_t>(*v2, "beatable_difficulty_v2");
    }
    return v;
}

OpportunityWeights read_opportunity(const Json& j) {
    OpportunityWeights o;
    o.popularity_weight = required_double(j, "popularity_weight");
    o.demand_exponent = required_double(j, "demand_exponent");
    o.difficulty_drag = required_double(j, "difficulty_drag");
    o.headroom_unranked = required_double(j, "headroom_unranked");
    const Json& bands = required(j, "headroom_bands");
    if (!bands.is_array()) throw ReadError("headroom_bands: expected a list");
    for (const auto& band : bands) {
        as_object(band, "headroom_bands");
        o.headroom_bands.push_back(
            {required_unsigned<std::uint32_t>(band, "max_rank"), required_double(band, "factor")});
    }
    return o;
}

WinnabilityTables read_winnability(const Json& j) {
    WinnabilityTables w;
    w.midpoint = required_double(j, "midpoint");
    w.width = required_double(j, "width");
    w.ranked_top = required_unsigned<std::uint32_t>(j, "ranked_top");
    w.ranked_within = required_unsigned<std::uint32_t>(j, "ranked_within");
    w.ranked_floor = required_double(j, "ranked_floor");
    w.winnable = required_double(j, "winnable");
    if (const Json* v = member(j, "title_min_share"))
        w.title_min_share = read_double(*v, "title_min_share");
    if (const Json* v = member(j, "title_min_points")) {
        w.title_min_points = read_double(*v, "title_min_points");
    }
    return w;
}

AutocompleteCurve read_curve(const Json& j, const char* key) {
    as_object(j, key);
    AutocompleteCurve c;
    c.weight = required_double(j, "weight");
    c.decay = required_double(j, "decay");
    c.position_weight = required_double(j, "position_weight");
    c.unsuggested = required_unsigned<std::uint8_t>(j, "unsuggested");
    c.extended = required_unsigned<std::uint8_t>(j, "extended");
    return c;
}

AutocompleteTables read_autocomplete(const Json& j) {
    AutocompleteTables a;
    a.max_age_days = required_unsigned<std::uint32_t>(j, "max_age_days");
    a.max_requests_per_market = required_unsigned<std::uint32_t>(j, "max_requests_per_market");
    if (const Json* v = member(j, "apple")) a.apple = read_curve(*v, "apple");
    if (const Json* v = member(j, "google")) a.google = read_curve(*v, "google");
    return a;
}

PopularityFloorTables read_popularity_floor(const Json& j) {
    PopularityFloorTables p;
    if (const Json* v = member(j, "min_reported"))
        p.min_reported = read_unsigned<std::uint32_t>(*v, "min_reported");
    if (const Json* v = member(j, "apple_default"))
        p.apple_default = read_unsigned<std::uint8_t>(*v, "apple_default");
    if (const Json* v = member(j, "margin")) p.margin = read_unsigned<std::uint8_t>(*v, "margin");
    return p;
}

ScoringTables read_tables(const Json& j) {
    as_object(j, "scoring tables");
    ScoringTables t;
    t.verdict = read_verdict(as_object(required(j, "verdict"), "verdict"));
    t.opportunity = read_opportunity(as_object(required(j, "opportunity"), "opportunity"));
    t.generic_words = read_texts(j, "generic_words", true);
    t.review_words = read_texts(j, "review_words", false);
    t.english_words = read_texts(j, "english_words", false);
    if (const Json* v = member(j, "winnability")) {
        t.winnability = read_winnability(as_object(*v, "winnability"));
    }
    if (const Json* v = member(j, "autocomplete")) {
        t.autocomplete = read_autocomplete(as_object(*v, "autocomplete"));
    }
    if (const Json* v = member(j, "popularity_floor")) {
        t.popularity_floor = read_popularity_floor(as_object(*v, "popularity_floor"));
    }
    if (const Json* v = member(j, "audit_v2")) t.audit_v2 = read_audit_tables(*v);
    return t;
}

bool within_unit(double x) {
    return std::isfinite(x) && x >= 0.0 && x <= 1.0;
}
bool positive(double x) {
    return std::isfinite(x) && x > 0.0;
}
// Negative zero counts as zero.
bool zero_or_more(double x) {
    return std::isfinite(x) && x >= 0.0;
}

void check_unit(std::vector<std::string>& problems, double value, std::string_view prefix,
                std::string_view name) {
    if (!within_unit(value)) {
        problems.push_back(std::string(prefix) + std::string(name) + " must be within 0..=1");
    }
}

void check_autocomplete_curve(std::vector<std::string>& problems, const AutocompleteCurve& curve,
                              const std::string& store) {
    const std::string prefix = "autocomplete." + store;
    if (!zero_or_more(curve.position_weight)) {
        problems.push_back(prefix + ".position_weight must be \u2265 0");
    }
    if (!positive(curve.decay)) problems.push_back(prefix + ".decay must be positive");
    if (curve.unsuggested > 100 || curve.extended > 100) {
        problems.push_back(prefix + " scores must be within 0..=100");
    }
    if (!within_unit(curve.weight)) problems.push_back(prefix + ".weight must be within 0..=1");
}

}  // namespace

Result<ScoringTables, std::string> parse_scoring_tables(std::string_view json_text) {
    auto parsed = parse_json(json_text);
    if (!parsed) return unexpected(parsed.error());
    try {
        return read_tables(*parsed);
    } catch (const std::exception& e) {
        return unexpected(std::string(e.what()));
    }
}

void check_curve(std::string_view name, std::span<const CurvePoint> points,
                 std::vector<std::string>& problems) {
    bool ascending = !points.empty();
    for (std::size_t i = 1; i < points.size() && ascending; ++i) {
        ascending = points[i - 1].rank < points[i].rank;
    }
    if (!ascending) {
        problems.push_back("audit_v2." + std::string(name) + " must be non-empty and ascending");
    }
    for (const auto& point : points) {
        if (!within_unit(point.value)) {
            problems.push_back("audit_v2." + std::string(name) + " must be within 0..=1");
        }
    }
}

std::vector<std::string> validate_scoring_tables(const ScoringTables& t) {
    std::vector<std::string> problems;
    const auto& v = t.verdict;
    if (v.estimate_modest_demand < v.estimate_low_demand) {
        problems.emplace_back("estimate thresholds are out of order");
    }
    if (v.popularity_modest_demand < v.popularity_low_demand) {
        problems.emplace_back("popularity thresholds are out of order");
    }
    if (v.climb_max_rank < v.winning_max_rank) {
        problems.emplace_back("rank thresholds are out of order");
    }

    const auto& o = t.opportunity;
    check_unit(problems, o.popularity_weight, "", "popularity_weight");
    check_unit(problems, o.difficulty_drag, "", "difficulty_drag");
    check_unit(problems, o.headroom_unranked, "", "headroom_unranked");
    if (!(positive(o.demand_exponent) && o.demand_exponent <= 4.0)) {
        problems.emplace_back("demand_exponent must be within (0, 4]");
    }
    for (const auto& band : o.headroom_bands)
        check_unit(problems, band.factor, "", "headroom factor");
    if (o.headroom_bands.empty()) {
        problems.emplace_back("headroom_bands is empty");
    } else {
        for (std::size_t i = 1; i < o.headroom_bands.size(); ++i) {
            if (o.headroom_bands[i].max_rank <= o.headroom_bands[i - 1].max_rank) {
                problems.emplace_back("headroom_bands must be ascending");
                break;
            }
        }
    }
    if (t.generic_words.empty()) problems.emplace_back("generic_words is empty");
    if (t.audit_v2) check_audit_tables(*t.audit_v2, problems);

    if (t.winnability) {
        const auto& w = *t.winnability;
        if (!positive(w.width)) problems.emplace_back("winnability.width must be positive");
        if (!std::isfinite(w.midpoint))
            problems.emplace_back("winnability.midpoint must be finite");
        check_unit(problems, w.ranked_floor, "winnability.", "ranked_floor");
        check_unit(problems, w.winnable, "winnability.", "winnable");
        check_unit(problems, w.title_min_share, "winnability.", "title_min_share");
        if (!zero_or_more(w.title_min_points)) {
            problems.emplace_back("winnability.title_min_points must be zero or more");
        }
        if (!(w.ranked_top >= 1 && w.ranked_top <= w.ranked_within)) {
            problems.emplace_back("winnability ranks are out of order");
        }
    }

    if (t.autocomplete) {
        const auto& a = *t.autocomplete;
        if (a.max_age_days < 1)
            problems.emplace_back("autocomplete.max_age_days must be at least 1");
        if (a.max_requests_per_market < 1) {
            problems.emplace_back("autocomplete.max_requests_per_market must be at least 1");
        }
        if (a.apple) check_autocomplete_curve(problems, *a.apple, "apple");
        if (a.google) check_autocomplete_curve(problems, *a.google, "google");
    }

    const auto& p = t.popularity_floor;
    if (p.apple_default == 0 || p.apple_default > 100) {
        problems.emplace_back("popularity_floor.apple_default must be within 1..=100");
    }
    if (p.margin > p.apple_default) {
        problems.emplace_back("popularity_floor.margin must not exceed apple_default");
    }
    return problems;
}

namespace {

// The bundle's English dictionary: lower-case words separated by white space (data/README.md names
// its source). The bundled tables carry its words after the JSON file's own `english_words`.
constexpr std::string_view kEnglishWordsPath = "rules/english_words.txt";

Result<std::shared_ptr<const ScoringTables>, std::vector<std::string>> install_scoring_tables(
    ScoringTables tables) {
    auto problems = validate_scoring_tables(tables);
    if (!problems.empty()) return unexpected(std::move(problems));
    auto shared = std::make_shared<const ScoringTables>(std::move(tables));
    set_generic_words(shared->generic_words);
    return shared;
}

}  // namespace

Result<std::shared_ptr<const ScoringTables>, std::vector<std::string>> load_scoring_tables(
    std::string_view json_text) {
    auto tables = parse_scoring_tables(json_text);
    if (!tables) return unexpected(std::vector<std::string>{tables.error()});
    return install_scoring_tables(std::move(*tables));
}

Result<std::shared_ptr<const ScoringTables>, std::vector<std::string>>
load_bundled_scoring_tables() {
    const auto text = bundled_file(kScoringTablesPath);
    if (!text) {
        return unexpected(
            std::vector<std::string>{"the data bundle has no " + std::string(kScoringTablesPath)});
    }
    auto tables = parse_scoring_tables(*text);
    if (!tables) return unexpected(std::vector<std::string>{tables.error()});
    if (const auto words = bundled_file(kEnglishWordsPath)) {
        for (std::string& word : split_unicode_whitespace(*words)) {
            tables->english_words.push_back(std::move(word));
        }
    }
    return install_scoring_tables(std::move(*tables));
}

}  // namespace vorlaquin::rules
