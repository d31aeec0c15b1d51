#include "vorlaquin/engine/engine.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "jobs/job_bodies.hpp"
#include "vorlaquin/base/data_bundle.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/consoles/project_console.hpp"
#include "vorlaquin/engine/settings.hpp"
#include "vorlaquin/engine/stores/details_store.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"
#include "vorlaquin/rules/text_fold.hpp"
#include "vorlaquin/store-apple/client.hpp"
#include "vorlaquin/store-google/client.hpp"

namespace vorlaquin::engine {

namespace {

// The connection workflows built into the engine fill the hooks the configuration leaves empty.
ConnectionWorkflows with_builtin_workflows(ConnectionWorkflows workflows) {
    if (!workflows.sync_project_console) workflows.sync_project_console = link_fitting_console;
    return workflows;
}

class EmbeddedBundle final : public DataBundleSource {
  public:
    Result<std::shared_ptr<const DataBundle>, std::string> current() override {
        std::call_once(once_, [&] {
            auto tables = rules::load_bundled_scoring_tables();
            if (!tables) {
                std::string text;
                for (const auto& p : tables.error()) text += (text.empty() ? "" : "; ") + p;
                error_ = "scoring tables unusable: " + text;
                return;
            }
            auto bundle = std::make_shared<DataBundle>();
            bundle->scoring = std::move(*tables);
            bundle->version = embedded_bundle_version();
            bundle->prompts = std::make_shared<const ai::PromptPack>(ai::bundled_prompt_pack());
            bundle_ = std::move(bundle);
        });
        if (!bundle_) return unexpected(error_);
        return bundle_;
    }

  private:
    std::once_flag once_;
    std::shared_ptr<const DataBundle> bundle_;
    std::string error_;
};

void install_generic_words(const DataBundle& bundle) {
    if (bundle.scoring) rules::set_generic_words(bundle.scoring->generic_words);
}

// Fills in the shared HTTP client and the App Store client when the start-up left them out: a
// default HTTP client on the engine's clock, and an App Store client over it.
ApiStatus complete_store_client_part(EngineConfig& config) {
    if (!config.http && config.app_store) config.http = config.app_store->http();
    if (!config.http) {
        std::shared_ptr<Clock> clock =
            config.clock_override ? config.clock_override : config.http_clock;
        auto http = netkit::build_http_client(netkit::default_client_config(), std::move(clock));
        if (!http) return unexpected(internal_error(netkit::display_net_error(http.error())));
        config.http = std::move(*http);
    }
    if (!config.app_store) {
        config.app_store = std::make_shared<const store_apple::AppStoreClient>(
            store_apple::new_store_apple_client(*config.http));
    }
    return {};
}

// The Google Play client over the shared HTTP client, with its own pacer and the details store as
// its persistent cache; the App Store client is given the other details store as its seen-apps
// source.
StoreClients assemble_store_clients(const EngineConfig& config) {
    const store_google::PlayStoreConfig settings =
        config.play_store_settings ? *config.play_store_settings : store_google::PlayStoreConfig{};
    auto pacer = std::make_shared<netkit::Pacer>(settings.pacing, config.http->shared_clock());
    auto play =
        std::make_shared<const store_google::PlayStoreClient>(store_google::new_store_google_client(
            *config.http, settings, std::move(pacer), std::make_shared<DetailsStore>(config.db)));
    config.app_store->attach_seen_apps(std::make_shared<DetailsStore>(config.db));
    return StoreClients{config.app_store, std::move(play)};
}

}  // namespace

struct Engine::Private {};

void JobWake::notify() {
    {
        std::lock_guard lock(mutex_);
        permit_ = true;
    }
    notified_.notify_all();
}

void JobWake::wait_for(std::chrono::milliseconds timeout, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    notified_.wait_for(lock, stop, timeout, [&] { return permit_; });
    permit_ = false;
}

EngineConfig::EngineConfig() = default;
EngineConfig::EngineConfig(EngineConfig&&) noexcept = default;
EngineConfig& EngineConfig::operator=(EngineConfig&&) noexcept = default;
EngineConfig::EngineConfig(const EngineConfig&) = default;
EngineConfig& EngineConfig::operator=(const EngineConfig&) = default;
EngineConfig::~EngineConfig() = default;

EngineConfig with_host(EngineConfig config, std::shared_ptr<HostServices> host) {
    config.host = std::move(host);
    return config;
}

Engine::Engine(EngineConfig config, Private)
    : db(config.db),
      data_dir(std::move(config.data_dir)),
      endpoints(config.endpoints),
      ai_endpoints(std::move(config.ai_endpoints)),
      home_dir(std::move(config.home_dir)),
      mcp_binary(std::move(config.mcp_binary)),
      tick_period(config.tick_period),
      pump_interval(config.pump_interval),
      confirm_timeout(config.confirm_timeout),
      throttle_pause_scale(config.throttle_pause_scale),
      review_sync_enabled(config.review_sync_enabled),
      utc_offset_override(config.utc_offset_override),
      store_clients(assemble_store_clients(config)),
      console_clients{config.endpoints, config.secrets, {}, {}},
      secrets(std::move(config.secrets)),
      data_bundle(config.data_bundle ? std::move(config.data_bundle) : embedded_data_bundle()),
      extra_popularity_providers(std::move(config.extra_popularity_providers)),
      popularity_loader(std::move(config.popularity_loader)),
      connection_workflows(with_builtin_workflows(std::move(config.connection_workflows))),
      ai_providers(std::move(config.ai_providers)),
      preset_ai_provider(std::move(config.preset_ai_provider)),
      host(config.host ? std::move(config.host)
                       : std::make_shared<HeadlessHost>(std::string(kHeadlessVersion))),
      ai_call_recorder(std::make_shared<AiCallRecorder>(config.db)) {
    if (config.clock_override) {
        clock_ = std::move(config.clock_override);
    } else if (config.http_clock) {
        clock_ = std::move(config.http_clock);
    } else {
        clock_ = config.http->shared_clock();  // new_engine has filled the store client part
    }
    bodies_.reserve(kJobTaskCount);
    for (std::size_t i = 0; i < kJobTaskCount; ++i) bodies_.push_back(builtin_job_body(i));
}

PopularityProviders Engine::popularity_providers() const {
    std::shared_lock lock(providers_mutex_);
    return providers_;
}

void Engine::replace_popularity_providers(PopularityProviders providers) {
    std::unique_lock lock(providers_mutex_);
    providers_ = std::move(providers);
}

JobBody Engine::job_body(std::size_t task_index) const {
    std::lock_guard lock(bodies_mutex_);
    return bodies_.at(task_index);
}

void Engine::set_job_body(std::size_t task_index, JobBody body) {
    std::lock_guard lock(bodies_mutex_);
    bodies_.at(task_index) = std::move(body);
}

std::uint32_t embedded_bundle_version() {
    const auto text = bundled_file("bundle.json");
    if (!text) return 0;
    const auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object()) return 0;
    const auto it = doc.find("est_bundle_version");
    if (it == doc.end() || !it->is_number_unsigned()) return 0;
    return it->get<std::uint32_t>();
}

std::shared_ptr<DataBundleSource> embedded_data_bundle() {
    static const auto source = std::make_shared<EmbeddedBundle>();
    return source;
}

ApiResult<std::shared_ptr<Engine>> new_engine(EngineConfig config) {
    VQ_TRY(complete_store_client_part(config));
    auto engine = std::make_shared<Engine>(std::move(config), Engine::Private{});
    const Settings settings = VQ_TRY(load_settings(*engine));
    apply_settings(*engine, settings);
    VQ_TRY(load_popularity_providers(*engine));
    return engine;
}

void forget_console_client(ConsoleClients& clients, std::string_view keychain_ref) {
    const std::string key(keychain_ref);
    clients.asc_clients.with([&](auto& cache) { return cache.erase(key); });
    clients.play_clients.with([&](auto& cache) { return cache.erase(key); });
}

std::optional<AuditTables> current_audit_tables(DataBundleSource& source) {
    auto bundle = source.current();
    if (!bundle) return std::nullopt;
    install_generic_words(**bundle);
    return (*bundle)->audit;
}

std::vector<std::string> audit_table_words(DataBundleSource& source) {
    auto tables = current_audit_tables(source);
    if (!tables) return {};
    auto it = tables->word_lists.find(std::string(kListingCheckWordList));
    if (it == tables->word_lists.end()) return {};
    return it->second;
}

std::string format_day_text(std::chrono::year_month_day day) {
    return format_day(std::chrono::sys_days(day));
}

}  // namespace vorlaquin::engine
