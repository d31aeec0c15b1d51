#include "vorlaquin/rules/price_plan.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <set>

#include "price_math.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::rules {

namespace {

using price_detail::is_positive_finite;
using price_detail::kEpsilon;
using price_detail::nearest_point;

constexpr std::array<std::string_view, 7> kMethodNames = {
    "tiers", "purchasing_power", "income", "blended", "big_mac", "streaming", "equal"};
constexpr std::array<std::string_view, 4> kSkipNames = {"no_anchor", "no_price_points",
                                                        "override_out_of_range", "not_on_sale"};

// The plan bounds, as fractions.
constexpr double kFloorMin = 0.05;
constexpr double kFloorMax = 1.0;
constexpr double kCeilingMin = 1.0;
constexpr double kCeilingMax = 3.0;

// How far a natural point may sit from the target and still beat the nearest point.
constexpr double kNaturalWindow = 0.08;
// The limit lies half a percent above cap x anchor so that a point at the cap still fits.
constexpr double kLimitSlack = 1.005;
// Prices closer than this count as the same price.
constexpr double kSamePrice = 0.005;

std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

template <std::size_t N, class E>
std::optional<E> parse_word(const std::array<std::string_view, N>& names, std::string_view word) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == word) return static_cast<E>(i);
    }
    return std::nullopt;
}

std::string shortest_decimal(double v) {
    std::array<char, 32> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return std::string(buf.data(), end);
}

std::string range_message(std::string_view what, double low, double high) {
    return std::string(what) + " must be between " + shortest_decimal(low) + " and " +
           shortest_decimal(high);
}

// Income per head for the blended method: the geometric mean of the Atlas and PPP figures when both
// are known, else the one that is.
std::optional<double> blended_income(const CountryEconomics& c) {
    if (c.atlas && c.ppp) return std::sqrt(*c.atlas * *c.ppp);
    if (c.atlas) return c.atlas;
    return c.ppp;
}

// Methods to try, in order, when the chosen method lacks figures.
std::vector<PricingMethod> fallback_chain(PricingMethod method) {
    if (method == PricingMethod::big_mac || method == PricingMethod::streaming) {
        return {method, PricingMethod::income, PricingMethod::tiers};
    }
    return {method, PricingMethod::tiers};
}

PriceStyle style_for(const PriceStyles& styles, std::string_view currency, bool whole) {
    auto it = styles.by_currency.find(ascii_upper(currency));
    if (it != styles.by_currency.end()) return it->second;
    return whole ? styles.default_whole : styles.default_style;
}

// A store point for a target under the limit, preferring a natural ending close to the target.
std::optional<double> pick_point(const std::vector<double>& points, double target, double limit,
                                 bool natural_endings, PriceStyle style) {
    std::vector<double> affordable;
    for (double p : points) {
        if (p <= limit + kEpsilon) affordable.push_back(p);
    }
    std::optional<double> best = nearest_point(affordable, target);
    if (!best) {
        for (double p : points) {
            if (!std::isnan(p) && (!best || p < *best)) best = p;
        }
    }
    if (!best || !natural_endings || is_natural_price(style, *best)) return best;

    std::vector<double> natural;
    for (double p : affordable) {
        if (std::abs(p - target) <= kNaturalWindow * target + kEpsilon &&
            is_natural_price(style, p)) {
            natural.push_back(p);
        }
    }
    if (auto nearest_natural = nearest_point(natural, target)) return nearest_natural;
    return best;
}

bool differs(double price, double reference) {
    return std::abs(price - reference) >= kSamePrice;
}

}  // namespace

std::string_view pricing_method_name(PricingMethod method) {
    return kMethodNames.at(static_cast<std::size_t>(method));
}
std::optional<PricingMethod> parse_pricing_method(std::string_view word) {
    return parse_word<7, PricingMethod>(kMethodNames, word);
}
std::string_view price_skip_name(PriceSkip skip) {
    return kSkipNames.at(static_cast<std::size_t>(skip));
}
std::optional<PriceSkip> parse_price_skip(std::string_view word) {
    return parse_word<4, PriceSkip>(kSkipNames, word);
}

bool list_has_code(const std::vector<std::string>& codes, std::string_view code) {
    const std::string upper = ascii_upper(code);
    return std::find(codes.begin(), codes.end(), upper) != codes.end();
}

std::optional<CountryEconomics> pricing_country(const PricingData& data, std::string_view code) {
    auto it = data.countries.find(ascii_upper(code));
    if (it == data.countries.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> country_for_territory(const PricingData& data, std::string_view code) {
    const std::string upper = ascii_upper(code);
    for (const auto& [country, economics] : data.countries) {
        if (economics.iso3 == upper) return country;
    }
    return std::nullopt;
}

std::optional<double> method_index(const PricingData& data, PricingMethod method,
                                   std::string_view country) {
    auto it = data.countries.find(ascii_upper(country));
    if (it == data.countries.end()) return std::nullopt;
    const CountryEconomics& c = it->second;
    switch (method) {
        case PricingMethod::tiers: {
            if (!c.tier) return std::nullopt;
            for (const TierDef& t : data.tiers) {
                if (t.tier == *c.tier) return t.share;
            }
            return std::nullopt;
        }
        case PricingMethod::purchasing_power:
            return c.ppp;
        case PricingMethod::income:
            return c.atlas;
        case PricingMethod::big_mac:
            return c.big_mac_usd;
        case PricingMethod::streaming:
            return c.stream_usd;
        case PricingMethod::blended: {
            auto ref = data.countries.find(data.reference);
            if (ref == data.countries.end()) return std::nullopt;
            auto g_ref = blended_income(ref->second);
            auto g = blended_income(c);
            if (!g_ref || !g) return std::nullopt;
            return *g / *g_ref;
        }
        case PricingMethod::equal:
            return 1.0;
    }
    return std::nullopt;
}

EffectiveMethod effective_method(const PricingData& data, PricingMethod method,
                                 std::string_view country, std::string_view base_country) {
    if (method == PricingMethod::equal) return {PricingMethod::equal, 1.0};
    if (iequals_ascii(country, base_country)) return {method, 1.0};
    for (PricingMethod candidate : fallback_chain(method)) {
        auto c = method_index(data, candidate, country);
        auto b = method_index(data, candidate, base_country);
        if (c && b && is_positive_finite(*c) && is_positive_finite(*b)) {
            return {candidate, *c / *b};
        }
    }
    return {PricingMethod::equal, 1.0};
}

std::vector<CountryPricePlan> plan_country_prices(const PricingData& data,
                                                  std::string_view base_country,
                                                  const PricePlanSettings& settings,
                                                  const std::vector<CountryPriceInput>& inputs) {
    // The ceiling is a share of the full price, which is the base price over the base country's
    // tier share.
    double tier_scale = 1.0;
    if (auto base = pricing_country(data, base_country); base && base->tier) {
        for (const TierDef& t : data.tiers) {
            if (t.tier == *base->tier) {
                if (t.share > 0.0) tier_scale = 1.0 / t.share;
                break;
            }
        }
    }
    const double cap = std::max(settings.ceiling * tier_scale, settings.floor);

    std::vector<CountryPricePlan> plans;
    plans.reserve(inputs.size());
    for (const CountryPriceInput& in : inputs) {
        const bool is_base = iequals_ascii(in.country, base_country);
        const EffectiveMethod used =
            effective_method(data, settings.method, in.country, base_country);
        const double factor = is_base ? 1.0 : std::clamp(used.ratio, settings.floor, cap);
        const bool whole = list_has_code(data.price_styles.whole_currencies, in.currency);

        CountryPricePlan plan;
        plan.country = in.country;
        plan.factor = factor;
        plan.method = used.method;
        plan.overridden = !is_base && in.overridden;

        if (in.price_points && in.price_points->empty()) {
            plan.skip = PriceSkip::no_price_points;
            plan.overridden = false;
        } else if (!is_base && in.overridden) {
            const double p = in.override_price;
            if (in.anchor &&
                (p < 0.5 * settings.floor * *in.anchor || p > 2.0 * cap * *in.anchor)) {
                plan.skip = PriceSkip::override_out_of_range;
            } else {
                plan.proposed = snap_to_price_points(in.price_points, whole, p);
            }
        } else if (!in.anchor) {
            plan.skip = PriceSkip::no_anchor;
        } else if (is_base) {
            plan.proposed = snap_to_price_points(in.price_points, whole, *in.anchor);
        } else {
            const double target = factor * *in.anchor;
            const double limit = cap * *in.anchor * kLimitSlack;
            const PriceStyle style = style_for(data.price_styles, in.currency, whole);
            if (in.price_points) {
                plan.proposed =
                    pick_point(*in.price_points, target, limit, settings.natural_endings, style);
            } else if (settings.natural_endings) {
                plan.proposed = snap_to_natural_price(style, whole, target, limit);
            } else {
                const double v = std::isnan(limit) ? target : std::min(target, limit);
                if (is_positive_finite(v)) {
                    plan.proposed = price_detail::round_to_unit_at_least_one(v, whole);
                }
            }
        }

        if (plan.proposed) {
            if (in.scheduled) {
                plan.changed = differs(*plan.proposed, *in.scheduled);
            } else if (in.today) {
                plan.changed = differs(*plan.proposed, *in.today);
            } else {
                plan.changed = true;
            }
            if (in.anchor && *in.anchor > 0.0) plan.share_pct = *plan.proposed / *in.anchor * 100.0;
        }
        plans.push_back(std::move(plan));
    }
    return plans;
}

std::optional<PricingMethodPreview> method_preview(const std::vector<CountryPricePlan>& plans) {
    std::vector<double> shares;
    std::size_t changed = 0;
    std::set<std::int64_t> groups;
    for (const CountryPricePlan& p : plans) {
        if (p.changed) ++changed;
        if (!p.share_pct) continue;
        shares.push_back(*p.share_pct);
        if (std::isfinite(*p.share_pct)) {
            groups.insert(10 * price_detail::saturating_round((100.0 - *p.share_pct) / 10.0));
        }
    }
    if (shares.empty()) return std::nullopt;
    // NaN shares sort last so that the order stays strict.
    std::sort(shares.begin(), shares.end(), [](double a, double b) {
        if (std::isnan(a)) return false;
        if (std::isnan(b)) return true;
        return a < b;
    });
    PricingMethodPreview preview;
    preview.min_pct = shares.front();
    preview.max_pct = shares.back();
    preview.median_pct = shares[shares.size() / 2];
    preview.changed = changed;
    preview.groups = groups.size();
    return preview;
}

std::optional<std::string> check_price_bounds(double floor, double ceiling) {
    if (!(std::isfinite(floor) && floor >= kFloorMin && floor <= kFloorMax)) {
        return range_message("floor", kFloorMin, kFloorMax);
    }
    if (!(std::isfinite(ceiling) && ceiling >= kCeilingMin && ceiling <= kCeilingMax)) {
        return range_message("ceiling", kCeilingMin, kCeilingMax);
    }
    if (floor > ceiling) return std::string("floor can't be above the ceiling");
    return std::nullopt;
}

}  // namespace vorlaquin::rules
