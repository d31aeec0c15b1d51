#include <cmath>

#include "audit/audit_internal.hpp"
#include "vorlaquin/rules/audit_totals.hpp"

namespace vorlaquin::rules {
namespace {

// Infinite and undefined potentials count as the floor.
double weight_of(const AuditCountryTotal& country, double min_weight) {
    return std::isfinite(country.potential) && country.potential > min_weight ? country.potential
                                                                              : min_weight;
}

}  // namespace

std::optional<std::uint8_t> overall_audit_total(std::span<const AuditCountryTotal> countries,
                                                double min_weight) {
    double weights = 0, weighted = 0;
    bool any = false;
    for (const auto& c : countries) {
        if (!c.total) continue;
        any = true;
        const double w = weight_of(c, min_weight);
        weights += w;
        weighted += w * static_cast<double>(*c.total);
    }
    if (!any || !(weights > 0.0)) return std::nullopt;
    return audit::points_score(weighted / weights);
}

std::optional<AuditVerdictId> overall_audit_verdict(std::span<const AuditCountryTotal> countries,
                                                    const MetaTables& meta) {
    double all = 0, pivot = 0, localize = 0, align = 0;
    bool any = false;
    for (const auto& c : countries) {
        if (!c.verdict) continue;
        any = true;
        const double w = weight_of(c, meta.min_weight);
        all += w;
        if (*c.verdict == AuditVerdictId::pivot) pivot += w;
        if (*c.verdict == AuditVerdictId::localize) localize += w;
        if (*c.verdict == AuditVerdictId::align) align += w;
    }
    if (!any || !(all > 0.0)) return std::nullopt;
    if (pivot / all >= meta.pivot_share) return AuditVerdictId::pivot;
    if (localize / all >= meta.pivot_share) return AuditVerdictId::localize;
    if (pivot / all + localize / all + align / all >= meta.align_share)
        return AuditVerdictId::align;
    return AuditVerdictId::fine;
}

}  // namespace vorlaquin::rules
