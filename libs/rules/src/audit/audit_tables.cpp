#include "vorlaquin/rules/audit_tables.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "audit/audit_tables_json.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"

namespace vorlaquin::rules {
namespace {

// A read fault naming the key by its path; it never leaves the scoring-table reader.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A JSON object with the path that names it in messages.
class Object {
  public:
    Object(const Json& json, std::string path) : json_(json), path_(std::move(path)) {
        if (!json_.is_object()) throw ReadError(path_ + ": expected an object");
    }

    std::string path(const char* key) const { return path_ + "." + key; }

    const Json& at(const char* key) const {
        const auto it = json_.find(key);
        if (it == json_.end() || it->is_null()) throw ReadError("missing " + path(key));
        return *it;
    }

    Object object(const char* key) const { return Object(at(key), path(key)); }

    double number(const char* key) const {
        const Json& value = at(key);
        if (!value.is_number()) throw ReadError(path(key) + ": expected a number");
        return value.get<double>();
    }

    template <class T>
    T whole(const char* key) const {
        constexpr auto max = std::numeric_limits<T>::max();
        const Json& value = at(key);
        const bool fits = value.is_number_integer() &&
                          (value.is_number_unsigned() ? value.get<std::uint64_t>() <= max
                                                      : value.get<std::int64_t>() >= 0);
        if (!fits) {
            throw ReadError(path(key) + ": expected an unsigned integer up to " +
                            std::to_string(max));
        }
        return static_cast<T>(value.get<std::uint64_t>());
    }

    std::vector<std::string> texts(const char* key) const {
        const Json& value = at(key);
        if (!value.is_array()) throw ReadError(path(key) + ": expected a list of texts");
        std::vector<std::string> out;
        for (const auto& entry : value) {
            if (!entry.is_string()) throw ReadError(path(key) + ": expected a list of texts");
            out.push_back(entry.get<std::string>());
        }
        return out;
    }

    std::vector<CurvePoint> curve(const char* key) const {
        const Json& value = at(key);
        if (!value.is_array()) throw ReadError(path(key) + ": expected a list of points");
        std::vector<CurvePoint> out;
        for (const auto& entry : value) {
            const Object point(entry, path(key));
            out.push_back({point.whole<std::uint32_t>("rank"), point.number("value")});
        }
        return out;
    }

  private:
    const Json& json_;
    std::string path_;
};

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

CompetitionTables read_competition(const Object& j) {
    CompetitionTables c;
    c.reach = j.curve("reach");
    c.reach_unranked = j.number("reach_unranked");
    c.lead_rank = j.whole<u32>("lead_rank");
    c.rivals_top = j.whole<u64>("rivals_top");
    c.gate_rival = j.whole<u64>("gate_rival");
    c.strength_decades = j.number("strength_decades");
    c.installs_per_rating = j.number("installs_per_rating");
    c.beatable = j.number("beatable");
    c.easy = j.whole<u8>("easy");
    c.passable = j.whole<u8>("passable");
    return c;
}

IssueTables read_issues(const Object& j) {
    IssueTables i;
    i.keyword_free_chars = j.whole<u64>("keyword_free_chars");
    i.unmatched_words = j.whole<u64>("unmatched_words");
    i.repeat_min_chars = j.whole<u64>("repeat_min_chars");
    i.max_words = j.whole<u64>("max_words");
    i.ignored_words = j.texts("ignored_words");
    i.device_words = j.texts("device_words");
    return i;
}

ListTables read_lists(const Object& j) {
    ListTables l;
    l.top = j.whole<u64>("top");
    l.gaps = j.whole<u64>("gaps");
    l.competitors = j.whole<u64>("competitors");
    l.competitor_few_phrases = j.whole<u64>("competitor_few_phrases");
    l.top_rank = j.whole<u32>("top_rank");
    l.gap_rank = j.whole<u32>("gap_rank");
    l.competitor_min_top = j.whole<u32>("competitor_min_top");
    l.gap_min_demand = j.whole<u8>("gap_min_demand");
    return l;
}

FieldTriple read_triple(const Object& j) {
    return {j.number("name"), j.number("subtitle"), j.number("keywords")};
}

PlayListingTables read_play(const Object& j) {
    PlayListingTables p;
    const Object weights = j.object("weights");
    p.weights = {weights.number("title"), weights.number("short"), weights.number("full")};
    p.short_top = j.whole<u64>("short_top");
    p.full_top = j.whole<u64>("full_top");
    p.missing_top = j.whole<u64>("missing_top");
    p.short_exact = j.number("short_exact");
    p.short_words = j.number("short_words");
    p.full_repeat = j.number("full_repeat");
    p.full_once = j.number("full_once");
    p.full_words = j.number("full_words");
    p.full_repeat_min = j.whole<u32>("full_repeat_min");
    p.stuffing_repeats = j.whole<u32>("stuffing_repeats");
    return p;
}

AuditVerdictTables read_verdict(const Object& j) {
    AuditVerdictTables v;
    v.pivot_listing = j.whole<u8>("pivot_listing");
    v.pivot_rankings = j.whole<u8>("pivot_rankings");
    v.align_listing = j.whole<u8>("align_listing");
    v.align_rankings = j.whole<u8>("align_rankings");
    v.gap_demand = j.whole<u8>("gap_demand");
    v.gap_count = j.whole<u64>("gap_count");
    return v;
}

bool within_unit(double x) {
    return std::isfinite(x) && x >= 0.0 && x <= 1.0;
}

void check_unit(std::vector<std::string>& problems, double value, std::string_view name) {
    if (!within_unit(value)) {
        problems.push_back("audit_v2." + std::string(name) + " must be within 0..=1");
    }
}

}  // namespace

AuditTables read_audit_tables(const Json& json) {
    const Object j(json, "audit_v2");
    AuditTables t;
    const Object weights = j.object("weights");
    t.weights = {weights.number("rankings"), weights.number("listing"),
                 weights.number("competition")};
    t.competition = read_competition(j.object("competition"));
    t.issues = read_issues(j.object("issues"));
    t.lists = read_lists(j.object("lists"));
    const Object meta = j.object("meta");
    t.meta = {meta.number("min_weight"), meta.number("pivot_share"), meta.number("align_share")};
    const Object name = j.object("name");
    t.name = {name.number("coverage_share"), name.number("at_start"), name.number("later"),
              name.number("scattered")};
    const Object apple = j.object("apple");
    t.apple = {read_triple(apple.object("weights")), read_triple(apple.object("floors"))};
    t.play = read_play(j.object("play"));
    t.verdict = read_verdict(j.object("verdict"));
    t.visibility = j.curve("visibility");
    t.cap_over_rankings = j.whole<u8>("cap_over_rankings");
    t.drop_alert_points = j.whole<u8>("drop_alert_points");
    return t;
}

void check_audit_tables(const AuditTables& t, std::vector<std::string>& problems) {
    for (double w : {t.weights.rankings, t.weights.listing, t.weights.competition}) {
        check_unit(problems, w, "weights");
    }
    if (t.weights.rankings + t.weights.listing + t.weights.competition <= 0.0) {
        problems.emplace_back("audit_v2.weights are all zero");
    }
    check_curve("visibility", t.visibility, problems);
    check_curve("competition.reach", t.competition.reach, problems);
    for (double share : {t.name.coverage_share, t.name.at_start, t.name.later, t.name.scattered}) {
        check_unit(problems, share, "name");
    }
    const auto& p = t.play;
    for (double credit : {p.short_exact, p.short_words, p.full_repeat, p.full_once, p.full_words}) {
        check_unit(problems, credit, "play credit");
    }
    const auto& c = t.competition;
    check_unit(problems, c.beatable, "competition.beatable");
    check_unit(problems, c.reach_unranked, "competition.reach_unranked");
    const bool decades_ok = std::isfinite(c.strength_decades) && c.strength_decades > 0.0;
    if (!decades_ok || !(c.installs_per_rating > 0.0) || c.gate_rival == 0) {
        problems.emplace_back("audit_v2.competition sizes must be positive");
    }
    if (c.rivals_top == 0 || t.lists.top_rank == 0 || p.full_repeat_min == 0) {
        problems.emplace_back(
            "audit_v2 counts (rivals_top, lists.top_rank, play.full_repeat_min) must be at least "
            "1");
    }
    if (c.easy < c.passable) problems.emplace_back("audit_v2.competition labels are out of order");
    const auto& v = t.verdict;
    if (v.align_listing < v.pivot_listing || v.align_rankings < v.pivot_rankings) {
        problems.emplace_back("audit_v2.verdict thresholds are out of order");
    }
    check_unit(problems, t.meta.pivot_share, "meta.pivot_share");
    check_unit(problems, t.meta.align_share, "meta.align_share");
}

double attention_share(std::optional<std::uint32_t> rank, std::span<const CurvePoint> curve) {
    if (!rank || curve.empty()) return 0.0;
    if (*rank <= curve.front().rank) return curve.front().value;
    for (std::size_t i = 1; i < curve.size(); ++i) {
        const CurvePoint& a = curve[i - 1];
        const CurvePoint& b = curve[i];
        if (b.rank >= *rank) {
            const double t =
                static_cast<double>(*rank - a.rank) / static_cast<double>(b.rank - a.rank);
            return a.value + t * (b.value - a.value);
        }
    }
    return 0.0;
}

}  // namespace vorlaquin::rules
