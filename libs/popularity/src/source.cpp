#include "vorlaquin/popularity/source.hpp"

#include <mutex>
#include <utility>

namespace vorlaquin::popularity {

std::string_view popularity_source_name(PopularitySource source) {
    switch (source) {
        case PopularitySource::apple_ads:
            return "apple_ads";
        case PopularitySource::google_ads_planner:
            return "google_ads_planner";
        case PopularitySource::imported:
            return "imported";
    }
    return {};
}

std::optional<PopularitySource> parse_popularity_source(std::string_view name) {
    for (auto source : {PopularitySource::apple_ads, PopularitySource::google_ads_planner,
                        PopularitySource::imported}) {
        if (popularity_source_name(source) == name) return source;
    }
    return std::nullopt;
}

std::string_view source_health_state_name(SourceHealth::State state) {
    switch (state) {
        case SourceHealth::State::untested:
            return "untested";
        case SourceHealth::State::ok:
            return "ok";
        case SourceHealth::State::refused:
            return "refused";
        case SourceHealth::State::failing:
            return "failing";
    }
    return {};
}

SourceHealth HealthCell::read() const {
    std::shared_lock lock(mutex_);
    return health_;
}

void HealthCell::write(SourceHealth health) {
    std::unique_lock lock(mutex_);
    health_ = std::move(health);
}

namespace {

SourceHealth health_of_error(const PopularityError& error) {
    using Kind = PopularityError::Kind;
    const bool refused =
        error.is(Kind::NotConfigured) || error.is(Kind::AuthFailed) || error.is(Kind::Forbidden);
    return {refused ? SourceHealth::State::refused : SourceHealth::State::failing,
            display_popularity_error(error)};
}

}  // namespace

SourceHealth record_test_health(const Result<std::string, PopularityError>& outcome,
                                HealthCell& cell) {
    SourceHealth health = outcome ? SourceHealth{SourceHealth::State::ok, *outcome}
                                  : health_of_error(outcome.error());
    cell.write(health);
    return health;
}

Result<PopularityFetch, PopularityError> record_fetch_health(
    Result<PopularityFetch, PopularityError> outcome, std::string_view display_name,
    HealthCell& cell) {
    if (outcome) {
        cell.write({SourceHealth::State::ok, std::string(display_name)});
    } else if (!outcome.error().is(PopularityError::Kind::InvalidInput) &&
               !outcome.error().is(PopularityError::Kind::Unsupported)) {
        cell.write(health_of_error(outcome.error()));
    }
    return outcome;
}

SourceHealth read_source_health(const HealthCell& cell) {
    return cell.read();
}

PopularityProviders replace_provider(const PopularityProviders& providers,
                                     std::shared_ptr<PopularityProvider> provider) {
    PopularityProviders out;
    out.reserve(providers.size() + 1);
    for (const auto& listed : providers) {
        if (listed->source_name() != provider->source_name()) out.push_back(listed);
    }
    out.push_back(std::move(provider));
    return out;
}

}  // namespace vorlaquin::popularity
