#include "vorlaquin/engine/queries/popularity_status.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/storage/imports.hpp"
#include "vorlaquin/storage/popularity_accounts.hpp"

namespace vorlaquin::engine {

namespace {

using popularity::SourceHealth;

constexpr std::chrono::milliseconds kStatusWaitSlice{50};

struct SourceReport {
    popularity::PopularitySource source;
    SourceHealth health;
};

// The health reports of the providers, in registry order, gathered on a thread of their own.
class HealthGathering {
  public:
    static std::shared_ptr<HealthGathering> start(popularity::PopularityProviders providers) {
        auto gathering = std::make_shared<HealthGathering>();
        std::thread([gathering, providers = std::move(providers)] {
            std::vector<SourceReport> reports;
            for (const auto& provider : providers) {
                reports.push_back({provider->source(), provider->status()});
            }
            std::lock_guard lock(gathering->mutex_);
            gathering->reports_ = std::move(reports);
            gathering->done_ = true;
            gathering->finished_.notify_all();
        }).detach();
        return gathering;
    }

    // Every report, or none when they were not all in before `deadline` has passed on `clock`.
    // The wait is cut into short slices so that the deadline follows the engine's clock.
    std::vector<SourceReport> wait(const Clock& clock, std::chrono::milliseconds deadline) {
        const MonoTime until = clock.monotonic() + deadline;
        std::unique_lock lock(mutex_);
        while (!done_) {
            const MonoTime at = clock.monotonic();
            if (at >= until) return {};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - at);
            finished_.wait_for(lock, std::min(left, kStatusWaitSlice));
        }
        return reports_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::vector<SourceReport> reports_;
};

std::string_view source_label(PopularitySource source) {
    switch (source) {
        case PopularitySource::apple_ads:
            return "Apple Ads popularity";
        case PopularitySource::google_ads_planner:
            return "Google Ads (web search demand)";
        case PopularitySource::imported:
            break;
    }
    return "Imported file";
}

std::optional<Store> source_store(PopularitySource source) {
    if (source == PopularitySource::apple_ads) return Store::apple;
    if (source == PopularitySource::google_ads_planner) return Store::google;
    return std::nullopt;
}

bool is_failure(const SourceHealth& health) {
    return health.state == SourceHealth::State::refused ||
           health.state == SourceHealth::State::failing;
}

}  // namespace

ApiResult<std::vector<PopularityProviderStatus>> popularity_status(
    Engine& engine, std::chrono::milliseconds deadline) {
    const auto accounts = VQ_TRY(with_db(
        engine, [](storage::Connection& conn) { return storage::list_popularity_accounts(conn); }));
    const auto reports =
        HealthGathering::start(engine.popularity_providers())->wait(engine.clock(), deadline);
    const auto imports = VQ_TRY(with_db(
        engine, [](storage::Connection& conn) { return storage::list_recent_imports(conn); }));

    std::vector<PopularityProviderStatus> statuses;
    for (const auto source : {PopularitySource::apple_ads, PopularitySource::google_ads_planner,
                              PopularitySource::imported}) {
        const auto stored = static_cast<storage::PopularitySource>(source);
        const auto reported = static_cast<popularity::PopularitySource>(source);
        const storage::PopularityAccountRow* account = nullptr;
        for (const auto& row : accounts) {
            if (row.source == stored) {
                account = &row;
                break;
            }
        }
        const SourceHealth* health = nullptr;
        for (const auto& report : reports) {
            if (report.source == reported) {
                health = &report.health;
                break;
            }
        }

        PopularityProviderStatus status;
        status.source = source;
        status.store = source_store(source);
        status.label = std::string(source_label(source));
        if (account && account->status && account->status->starts_with("error")) {
            status.error = *account->status;
        } else if (health && is_failure(*health)) {
            status.error = health->message;
        }
        const bool imported_file = source == PopularitySource::imported && !imports.empty();
        if (!account && !health && !imported_file) {
            status.connected = false;
        } else {
            status.connected = !status.error;
        }
        if (account && account->identity) {
            status.account = account->identity;
        } else if (imported_file) {
            status.account = imports.front().path;
        }
        if (account) status.last_fetched_at = account->last_tested_at;
        statuses.push_back(std::move(status));
    }
    return statuses;
}

}  // namespace vorlaquin::engine
