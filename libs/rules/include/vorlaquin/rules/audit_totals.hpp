// The listing audit's overall total and verdict across its countries: each country weighs by its
// market potential, raised to a floor (`meta.min_weight` of the audit tuning) so that a country
// with tiny potential still counts a little. Pure; safe on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "vorlaquin/rules/audit_scoring.hpp"
#include "vorlaquin/rules/audit_tables.hpp"

namespace vorlaquin::rules {

// One audited country, in the audit's country order.
struct AuditCountryTotal {
    double potential = 0;  // market potential 0..10
    std::optional<std::uint8_t> total;
    std::optional<AuditVerdictId> verdict;
};

// The potential-weighted mean of the countries that have a total, rounded half away from zero and
// clamped to 0..100; none when no country has one.
std::optional<std::uint8_t> overall_audit_total(std::span<const AuditCountryTotal> countries,
                                                double min_weight);

// Pivot when the pivot countries weigh at least `pivot_share` of the countries with a verdict,
// else localize when those do, else align when pivot, localize and align together weigh at least
// `align_share`, else fine; none when no country has a verdict.
std::optional<AuditVerdictId> overall_audit_verdict(std::span<const AuditCountryTotal> countries,
                                                    const MetaTables& meta);

}  // namespace vorlaquin::rules
