#include "vorlaquin/engine/optimizer/app_strength.hpp"

#include <algorithm>
#include <cmath>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/local_time.hpp"
#include "vorlaquin/engine/stores/store_clients.hpp"
#include "vorlaquin/storage/market_density.hpp"

namespace vorlaquin::engine {
namespace {

constexpr std::string_view kWinnableTarget = "engine::workflows::optimizer::winnable";
constexpr int kDensityDays = 30;
constexpr double kInstallsPerRating = 60.0;

}  // namespace

double market_density_factor(Engine& engine, std::string_view country) {
    const Day since = local_today(engine) - std::chrono::days(kDensityDays);
    auto rows = with_db(engine, [&](storage::Connection& conn) {
        return storage::list_market_density(conn, Store::apple, since);
    });
    if (!rows) return 1.0;
    const storage::MarketDensityRow* newest = nullptr;
    for (const auto& row : *rows) {
        if (row.country != country) continue;
        if (newest == nullptr || row.day >= newest->day) newest = &row;
    }
    return newest != nullptr && newest->density ? *newest->density : 1.0;
}

double strength_from_counts(Store store, std::uint64_t ratings,
                            std::optional<std::uint64_t> installs, double divisor) {
    double base = static_cast<double>(ratings);
    if (store == Store::google) {
        const double d = installs ? static_cast<double>(*installs) / kInstallsPerRating : 0.0;
        const double r = static_cast<double>(ratings);
        base = (r != 0 && d > 0) ? std::sqrt(r * d) : std::max(r, d);
    }
    if (!std::isfinite(divisor) || divisor <= 0) divisor = 1.0;
    const double strength = std::log10(std::max(base, 0.0) / divisor + 1.0) / 5.0 * 100.0;
    return std::clamp(strength, 0.0, 100.0);
}

std::optional<double> app_strength(Engine& engine, const storage::ProjectRow& project,
                                   std::string_view country) {
    if (!project.store_app_id) return 0.0;
    auto details =
        fetch_app_details(engine.store_clients, project.store, *project.store_app_id, country);
    if (!details) {
        log_event(LogLevel::warn, kWinnableTarget, "studio: app strength unknown, options use raw reach",
                  {{"error", details.error().message}, {"project", std::to_string(project.id)}});
        return std::nullopt;
    }
    const double divisor =
        project.store == Store::google ? 1.0 : market_density_factor(engine, country);
    return strength_from_counts(project.store, details->rating_count, details->installs, divisor);
}

}  // namespace vorlaquin::engine
