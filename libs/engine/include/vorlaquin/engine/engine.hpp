// The Engine: the one object through which every command, IPC call, scheduled step and job reaches
// the system's state. Built once by `new_engine` from an `EngineConfig` and shared by reference
// (std::shared_ptr); the engine itself never changes, and every mutable member carries its own
// lock.
//
// Locks are independent of each other: the database mutex, one mutex per map or cache, the
// popularity providers' read-write lock, the AI pool's mutex. Engine operations take one at a time
// and never hold one across a network call or a wait. The only nesting is the claim of the next
// job: under the lock of `busy_projects` it takes the database lock and then the lock of
// `job_tokens`, one after the other. The pause tables and the token table are never held together
// with the database lock.
//
// The engine holds the state that the job pump and the scheduler share, not the tasks themselves:
// those run on a `Runtime` that the start-up owns.
#pragma once

#include <any>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/ai/endpoints.hpp"
#include "vorlaquin/ai/prompt_pack.hpp"
#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/ai_provider.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/events.hpp"
#include "vorlaquin/engine/host.hpp"
#include "vorlaquin/engine/job_task.hpp"
#include "vorlaquin/engine/secret_store.hpp"
#include "vorlaquin/netkit/client.hpp"
#include "vorlaquin/popularity/google_sign_in.hpp"
#include "vorlaquin/popularity/source.hpp"
#include "vorlaquin/storage/db_handle.hpp"

namespace vorlaquin::rules {
struct ScoringTables;
}
namespace vorlaquin::store_apple {
class AppStoreClient;
}
namespace vorlaquin::store_google {
class PlayStoreClient;
struct PlayStoreConfig;
}  // namespace vorlaquin::store_google
namespace vorlaquin::console_apple {
class AscClient;
}
namespace vorlaquin::console_google {
class PlayClient;
}

namespace vorlaquin::storage {
struct ProjectRow;
}

namespace vorlaquin::engine {

class Engine;
class JobContext;
class SearchLocks;
struct PopularityCredentials;
enum class PopularitySource : std::uint8_t;

// The registry of per-search locks that makes concurrent callers of one store search take turns
// (checks/snapshot.hpp).
std::shared_ptr<SearchLocks> new_search_locks();

// MCP over HTTP's running server and last failure (mcp_http/control.hpp).
struct McpHttpRuntime;
std::shared_ptr<McpHttpRuntime> new_mcp_http_runtime();

// ---- Services of neighbouring subsystems that the engine holds. Each is the small interface its
// own subsystem gives; the implementations arrive with those subsystems.

// Word lists of the listing audit, by list name.
struct AuditTables {
    std::map<std::string, std::vector<std::string>> word_lists;
};
// The list the listing-text checks consult.
inline constexpr std::string_view kListingCheckWordList = "listing_words";

// The data bundle as the engine reads it: the scoring tables (with their generic-word list) and the
// optional audit tables.
struct DataBundle {
    std::shared_ptr<const rules::ScoringTables> scoring;
    std::optional<AuditTables> audit;
    // The prompt templates of the AI tasks; null when the bundle has none.
    std::shared_ptr<const ai::PromptPack> prompts;
    // The bundle's version number (`est_bundle_version` of data/bundle.json), stamped on every
    // stored estimate; raised whenever the bundle's data changes.
    std::uint32_t version = 0;
};

// The version number of the embedded bundle (data/bundle.json); 0 when the file is unreadable.
std::uint32_t embedded_bundle_version();

// Gives the current data bundle; asked anew at every use. Thread-safe.
class DataBundleSource {
  public:
    virtual ~DataBundleSource() = default;
    virtual Result<std::shared_ptr<const DataBundle>, std::string> current() = 0;
};

// The bundle embedded in the program (data/), loaded once on first use.
std::shared_ptr<DataBundleSource> embedded_data_bundle();

// One popularity source (Apple Ads, the Google Ads keyword planner, an imported file).
using popularity::PopularityProvider;
using popularity::PopularityProviders;

// The AI call log's sink: stores each record as an `ai_calls` row (`record_ai_call`) and holds the
// owner's full-text switch.
class AiCallRecorder final : public ai::AiCallSink {
  public:
    explicit AiCallRecorder(storage::DbHandle db) : db_(std::move(db)) {}
    bool keep_full_text() const override { return keep_full_text_.load(); }
    void record(const ai::AiCallRecord& record) override;
    void set_keep_full_text(bool keep) { keep_full_text_.store(keep); }
    const storage::DbHandle& db() const { return db_; }

  private:
    storage::DbHandle db_;
    std::atomic<bool> keep_full_text_{false};
};

// The endpoint overrides handed to the developer-console clients.
struct ConsoleEndpoints {
    std::optional<std::string> asc_base_url;
    std::optional<std::string> play_base_url;
    std::optional<std::string> google_token_url;
    // The Play Developer Reporting API (app discovery); used only together with google_token_url.
    std::optional<std::string> play_reporting_url;
    // The Cloud Storage JSON API of the Play reports bucket.
    std::optional<std::string> play_storage_url;
    std::optional<std::string> ads_base_url;
    std::optional<std::string> ads_token_url;
    // The Google Ads keyword planner: the OAuth token endpoint and the API root (checked by
    // popularity::google_ads_endpoints before any credential is sent).
    std::optional<std::string> google_ads_token_url;
    std::optional<std::string> google_ads_base_url;
};

// The addresses of the AI back ends reached over HTTP (tests point them at local servers). A keyed
// API's address is used only when it is https on that service's own host or a loopback address,
// so the key never goes anywhere else; Ollama's only when it is a loopback address. Otherwise the
// shipped address is used.
struct AiEndpoints {
    std::string ollama_base_url{ai::kOllamaBaseUrl};
    std::string anthropic_base_url{ai::kAnthropicBaseUrl};
    std::string openrouter_base_url{ai::kOpenRouterBaseUrl};
};

// The public store clients, one of each per engine, shared by every caller so that all of them
// draw on the same caches and wait in the same pacing queues (see stores/store_clients.hpp).
struct StoreClients {
    std::shared_ptr<const store_apple::AppStoreClient> app_store;
    std::shared_ptr<const store_google::PlayStoreClient> play_store;
};

// A value behind its own mutex.
template <class T>
class Locked {
  public:
    template <class F>
    auto with(F&& f) {
        std::lock_guard lock(mutex_);
        return f(value_);
    }
    template <class F>
    auto with(F&& f) const {
        std::lock_guard lock(mutex_);
        return f(value_);
    }

  private:
    mutable std::mutex mutex_;
    T value_{};
};

// The developer-console clients: endpoints, the secret store they read credentials from, and the
// per-account clients built so far, keyed by the account's keychain reference. Each cache has its
// own lock, held only for a look-up, an insert or a removal.
struct ConsoleClients {
    ConsoleEndpoints endpoints;
    std::shared_ptr<SecretStore> secrets;
    Locked<std::map<std::string, std::shared_ptr<const console_apple::AscClient>>> asc_clients;
    Locked<std::map<std::string, std::shared_ptr<const console_google::PlayClient>>> play_clients;
};

// Drops the clients cached for `keychain_ref`, App Store Connect first, then Google Play; run when
// an account is connected (again) or removed.
void forget_console_client(ConsoleClients& clients, std::string_view keychain_ref);

// Workflows of other subsystems that the console connections call, installed by the subsystem
// that builds each. A hook left empty is not built yet: its callers answer `unsupported`
// "<hook name> is not available yet" (see consoles/connection_hooks.hpp).
struct ConnectionWorkflows {
    // Finds the project's app in the connected consoles, links the project and records its
    // listing changes.
    std::function<ApiStatus(Engine&, const storage::ProjectRow&)> sync_project_console;
    // The store analytics sync of the project named by the id text; gives the project id.
    std::function<ApiResult<std::int64_t>(Engine&, std::string_view project_id)>
        sync_store_analytics;
    // Replace the popularity registry's own building of a source from credentials
    // (`add_popularity_source` over an empty list) and its file import (`import_popularity_file`)
    // for the connection commands; empty (the usual case) runs the registry's own.
    std::function<ApiResult<PopularityProviders>(Engine&, const PopularityCredentials&)>
        build_popularity_provider;
    std::function<ApiStatus(Engine&, std::string_view file_name, std::string_view content,
                            Store store, std::optional<std::int64_t> project_id,
                            std::optional<std::string_view> country)>
        fetch_project_popularity;
};

// A keyed cache of computed results: text key to a shared, read-only result. Each entry keeps its
// own type; a look-up with another type finds nothing. Filled lazily by the views and workflows
// that own the results; the engine creates the caches empty.
class ResultCache {
  public:
    template <class T>
    std::shared_ptr<const T> get(const std::string& key) const {
        return entries_.with([&](const auto& entries) -> std::shared_ptr<const T> {
            auto it = entries.find(key);
            if (it == entries.end()) return nullptr;
            const auto* held = std::any_cast<std::shared_ptr<const T>>(&it->second);
            return held != nullptr ? *held : nullptr;
        });
    }
    template <class T>
    void put(std::string key, std::shared_ptr<const T> value) {
        entries_.with([&](auto& entries) {
            entries.insert_or_assign(std::move(key), std::any(std::move(value)));
        });
    }
    void erase(const std::string& key) {
        entries_.with([&](auto& entries) { entries.erase(key); });
    }
    void clear() {
        entries_.with([](auto& entries) { entries.clear(); });
    }

  private:
    Locked<std::map<std::string, std::any>> entries_;
};

// The job pump's wake-up: a signal that keeps one stored permit when nobody waits.
class JobWake {
  public:
    void notify();
    // Returns at once when a permit is stored, else at the next `notify`, after `timeout` or when
    // `stop` is requested, whichever comes first; the permit is used up either way.
    void wait_for(std::chrono::milliseconds timeout, std::stop_token stop);

  private:
    std::mutex mutex_;
    std::condition_variable_any notified_;
    bool permit_ = false;
};

// A running job's cancellation token. `stopped_by_owner` tells a stop that the owner asked for
// (`job.stop`, removing the project) from the application's end, which only interrupts the job.
struct JobStopToken {
    std::stop_source source;
    bool stopped_by_owner = false;
};

// A running job's AI pause (its provider is out of usage): shared by every AI call of the job
// that waits in it, ended by its timer, by `job.resume` or by `job.stop`.
struct AiPauseEntry {
    UtcTime resumes_at;
    std::optional<UtcTime> resets_at;  // when the provider said its limit resets
    std::string message;               // the user-facing sentence of the provider's error
    std::optional<AiProviderId> provider;
    std::stop_source notifier;  // triggered by `job.resume`: wakes every waiter at once
    std::uint32_t waiters = 0;
    bool decided = false;  // the pause has ended; the entry only waits for its waiters to leave
    std::optional<AiProviderId> choice;  // the provider picked with `job.resume`
};

// The outcome of the last connection test of one AI provider.
struct AiConnectionTest {
    bool ok = false;
    std::string message;
    UtcTime tested_at;
};

// A job body: synchronous code on a thread of its own that reports progress through its JobContext.
using JobBody = std::function<ApiStatus(Engine&, JobContext&, JobTask)>;

// ---- Configuration

struct EngineConfig {
    // Out of line: the members are many and heavy, and every unit that builds an engine would
    // otherwise generate their construction, moves and destruction again.
    EngineConfig();
    EngineConfig(EngineConfig&&) noexcept;
    EngineConfig& operator=(EngineConfig&&) noexcept;
    EngineConfig(const EngineConfig&);
    EngineConfig& operator=(const EngineConfig&);
    ~EngineConfig();

    std::filesystem::path data_dir;
    ConsoleEndpoints endpoints;
    AiEndpoints ai_endpoints;
    std::optional<std::string> home_dir;
    std::optional<std::filesystem::path> mcp_binary;
    std::chrono::milliseconds tick_period{std::chrono::seconds(600)};
    std::chrono::milliseconds pump_interval{std::chrono::seconds(1)};
    std::chrono::milliseconds confirm_timeout{std::chrono::seconds(300)};
    // Multiplies every job pause length (store throttling, AI limits without a reset time).
    double throttle_pause_scale = 1.0;
    bool review_sync_enabled = true;
    std::optional<std::int32_t> utc_offset_override;  // seconds east of UTC
    // Store client part: the shared HTTP client (else the App Store client's), the App Store
    // client, the Google Play client's settings (defaults when absent) and the HTTP kit's clock.
    // What is missing is built over a default HTTP client on the engine clock.
    std::optional<netkit::HttpClient> http;
    std::shared_ptr<const store_apple::AppStoreClient> app_store;
    std::shared_ptr<const store_google::PlayStoreConfig> play_store_settings;
    std::shared_ptr<Clock> http_clock;
    // Replaces the popularity registry's rebuild from the stored accounts and readings; empty (the
    // usual case) runs the registry's own. The extra providers are the configured sources, put
    // last into every rebuilt list.
    std::function<ApiStatus(Engine&)> popularity_loader;
    PopularityProviders extra_popularity_providers;
    ConnectionWorkflows connection_workflows;
    storage::DbHandle db;
    std::shared_ptr<DataBundleSource> data_bundle;
    std::shared_ptr<SecretStore> secrets;
    std::shared_ptr<Clock> clock_override;
    std::shared_ptr<HostServices> host;
    // The AI layer; none until it is part of the program. A preset provider replaces the choice
    // of every AI task's provider.
    std::shared_ptr<AiProviderServices> ai_providers;
    std::shared_ptr<AiProvider> preset_ai_provider;
};

// Sets the configuration's host, releasing any host set before.
EngineConfig with_host(EngineConfig config, std::shared_ptr<HostServices> host);

// ---- The engine

class Engine {
  public:
    struct Private;
    Engine(EngineConfig config, Private);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Environment values of the configuration, unchanged.
    const storage::DbHandle db;
    const std::filesystem::path data_dir;
    const ConsoleEndpoints endpoints;
    const AiEndpoints ai_endpoints;
    const std::optional<std::string> home_dir;
    const std::optional<std::filesystem::path> mcp_binary;
    const std::chrono::milliseconds tick_period;
    const std::chrono::milliseconds pump_interval;
    const std::chrono::milliseconds confirm_timeout;
    const double throttle_pause_scale;
    const bool review_sync_enabled;
    const std::optional<std::int32_t> utc_offset_override;

    Clock& clock() const { return *clock_; }
    const std::shared_ptr<Clock>& shared_clock() const { return clock_; }

    StoreClients store_clients;
    ConsoleClients console_clients;
    std::shared_ptr<SecretStore> secrets;
    std::shared_ptr<DataBundleSource> data_bundle;

    // Replaced as a whole when the popularity accounts change.
    PopularityProviders popularity_providers() const;
    void replace_popularity_providers(PopularityProviders providers);
    const PopularityProviders extra_popularity_providers;
    const std::function<ApiStatus(Engine&)> popularity_loader;
    const ConnectionWorkflows connection_workflows;

    AiPool ai_pool;
    const std::shared_ptr<AiProviderServices> ai_providers;
    const std::shared_ptr<AiProvider> preset_ai_provider;
    const std::shared_ptr<ProviderLimits> provider_limits = std::make_shared<ProviderLimits>();

    // Subscribe before the events of interest are sent; sending never waits.
    EventReceiver subscribe() const { return events_.subscribe(); }
    void send_event(EngineEvent event) const { events_.send(std::move(event)); }

    // Job pump state. Lock order: `busy_projects` before the database and `job_tokens`.
    Locked<std::map<std::int64_t, JobStopToken>> job_tokens;
    Locked<std::set<std::int64_t>> busy_projects;
    // Job id to the end of its store-throttling pause.
    Locked<std::map<std::int64_t, UtcTime>> store_pauses;
    Locked<std::map<std::int64_t, AiPauseEntry>> ai_pauses;
    JobWake job_wake;
    std::atomic<std::size_t> running_jobs{0};

    std::shared_ptr<HostServices> host;
    const std::shared_ptr<AiCallRecorder> ai_call_recorder;
    // Per AI provider: the last connection test, and the last fetched model list or the error
    // text of that fetch. Filled by the AI status commands; emptied by `reset_ai_provider_state`.
    Locked<std::map<AiProviderId, AiConnectionTest>> provider_tests;
    Locked<std::map<AiProviderId, Result<std::vector<std::string>, std::string>>> model_lists;

    // Computed results kept between requests; the views and workflows that fill them own their
    // keys and types.
    ResultCache overview_cache;      // the overview dashboard
    ResultCache action_input_cache;  // the gathered inputs of the next actions
    ResultCache view_results;        // other views and workflows, each under keys of its own

    // One lock per store search in progress, so that a search is made once for all its callers.
    const std::shared_ptr<SearchLocks> search_locks = new_search_locks();

    // The MCP-over-HTTP endpoint: its starter, the running server and the last start failure.
    const std::shared_ptr<McpHttpRuntime> mcp_http = new_mcp_http_runtime();

    // The Google Ads sign-in: empty, waiting for the browser, or finished and waiting to be
    // stored with the account.
    popularity::GoogleSignInSlot google_sign_in;

    // The root cancellation token; each job has a token of its own, not a child of this one.
    std::stop_token shutdown_token() const { return shutdown_.get_token(); }
    void request_shutdown() { shutdown_.request_stop(); }

    // The body that runs tasks of `task_index`. The engine starts with the workflows' own bodies
    // (src/jobs/job_bodies.cpp); a task without one fails its job with a message that says so.
    // `set_job_body` replaces a body (tests, later work) before the pump starts.
    JobBody job_body(std::size_t task_index) const;
    void set_job_body(std::size_t task_index, JobBody body);

  private:
    std::shared_ptr<Clock> clock_;
    mutable std::shared_mutex providers_mutex_;
    PopularityProviders providers_;
    EventSender events_{kEventCapacity};
    std::stop_source shutdown_;
    mutable std::mutex bodies_mutex_;
    std::vector<JobBody> bodies_;
};

// Builds the engine: reads and applies the settings and loads the popularity providers. Blocks on
// the database. Settings that cannot be read fail the construction.
ApiResult<std::shared_ptr<Engine>> new_engine(EngineConfig config);

// Rebuilds the registered popularity sources (popularity/registry.hpp): the imported readings,
// then the sources of the connected accounts in id order, then the configured sources. An account
// without a secret is skipped; one whose secret does not read is skipped with the warning
// "unreadable popularity credentials"; one that builds no source with "popularity provider
// unavailable". A secret-store or database failure keeps the old list and is returned.
ApiStatus load_popularity_providers(Engine& engine);

// Asks the bundle source anew, installs its generic-word list and gives a copy of its audit tables.
std::optional<AuditTables> current_audit_tables(DataBundleSource& source);
// The listing-check word list of the current bundle's audit tables; empty without audit tables.
std::vector<std::string> audit_table_words(DataBundleSource& source);

// "YYYY-MM-DD".
std::string format_day_text(std::chrono::year_month_day day);

// Runs `step(Connection&) -> StorageResult<T>` under the engine's database lock; storage failures
// (a poisoned lock included) are mapped by `storage_error_to_api`.
template <class F>
auto with_db(Engine& engine, F&& step)
    -> ApiResult<typename std::invoke_result_t<F&, storage::Connection&>::value_type> {
    auto guard = engine.db.writer->lock();
    if (!guard) return unexpected(storage_error_to_api(std::move(guard).error()));
    auto result = step(**guard);
    if (!result) return unexpected(storage_error_to_api(std::move(result).error()));
    if constexpr (std::is_void_v<typename decltype(result)::value_type>) {
        return {};
    } else {
        return std::move(*result);
    }
}

// Runs `work` inside BEGIN ... COMMIT under the database lock; a failing step rolls back (while
// the connection is still in the transaction) and gives that step's error.
template <class F>
auto with_db_transaction(Engine& engine, F&& work)
    -> ApiResult<typename std::invoke_result_t<F&, storage::Connection&>::value_type> {
    return with_db(engine, [&](storage::Connection& conn) {
        using R = std::invoke_result_t<F&, storage::Connection&>;
        if (auto begun = conn.execute_batch("BEGIN"); !begun) return R(unexpected(begun.error()));
        R result = work(conn);
        if (!result) {
            if (conn.in_transaction()) (void)conn.execute_batch("ROLLBACK");
            return result;
        }
        if (auto committed = conn.execute_batch("COMMIT"); !committed) {
            if (conn.in_transaction()) (void)conn.execute_batch("ROLLBACK");
            return R(unexpected(committed.error()));
        }
        return result;
    });
}

}  // namespace vorlaquin::engine
