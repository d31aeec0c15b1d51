#include "vorlaquin/store-google/client.hpp"

#include "client_shared.hpp"
#include "vorlaquin/base/local_day.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/store-google/batchexecute.hpp"
#include "vorlaquin/store-google/rpc_calls.hpp"
#include "vorlaquin/store-google/text.hpp"

namespace vorlaquin::store_google {

namespace {

constexpr std::string_view kFetchTarget = "store_google::fetch";

bool refused_page(const netkit::HttpResponse& response) {
    return is_block_page(response.url, response.body);
}

Result<std::vector<AppSummary>, PlayStoreError> search_page(const PlayStoreClient& client,
                                                            std::string_view country,
                                                            std::string_view language,
                                                            std::string_view term,
                                                            std::stop_token stop) {
    netkit::RequestSpec spec(client.url("/store/search"));
    spec.query = {{"q", std::string(term)},
                  {"c", "apps"},
                  {"hl", std::string(language)},
                  {"gl", wire_country(country)}};
    auto response = client.send(spec, std::move(stop));
    if (!response) return unexpected(PlayStoreError::http(std::move(response.error())));
    return parse_search_page(response->body);
}

Result<std::vector<AppSummary>, PlayStoreError> search_rpc(const PlayStoreClient& client,
                                                           std::string_view country,
                                                           std::string_view language,
                                                           std::string_view term,
                                                           std::stop_token stop) {
    const std::string text =
        VQ_TRY(play_batchexecute(client, {search_call(term)}, country, language, std::move(stop)));
    const auto envelopes = VQ_TRY(parse_batchexecute(text));
    return read_search_envelope(envelopes);
}

}  // namespace

netkit::PacerConfig play_pacing() {
    netkit::PacerConfig c;
    c.refusal_window = netkit::Duration{10'000};
    c.normal = {2, netkit::Duration{500}, netkit::Duration{150}};
    c.fast = {4, netkit::Duration{250}, netkit::Duration{50}};
    c.max_slowdown = 4.0;
    c.speedup_after = 100;
    c.speedup_after_slowed = 300;
    return c;
}

std::string wire_country(std::string_view country) {
    std::string out(country);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

PlayStoreClient::PlayStoreClient(PlayStoreConfig config, netkit::HttpClient http,
                                 std::shared_ptr<netkit::Pacer> pacer,
                                 std::shared_ptr<DetailsCache> persistent)
    : config_(std::move(config)),
      http_(std::move(http)),
      pacer_(std::move(pacer)),
      shared_(std::make_shared<Shared>(config_, http_.shared_clock(), std::move(persistent))) {}

RecordCache& PlayStoreClient::record_cache() const {
    return shared_->records;
}
DetailsStore& PlayStoreClient::details_store() const {
    return shared_->details;
}
std::mutex& PlayStoreClient::completion_lock() const {
    return shared_->completion;
}

std::string PlayStoreClient::url(std::string_view path) const {
    std::string_view base = config_.base_url;
    while (base.ends_with('/')) base.remove_suffix(1);
    return std::string(base) + std::string(path);
}

Result<netkit::HttpResponse, netkit::NetError> PlayStoreClient::send(
    const netkit::RequestSpec& spec, std::stop_token stop) const {
    return netkit::send_paced(http_, *pacer_, spec, &refused_page, std::move(stop));
}

PlayStoreClient new_store_google_client(netkit::HttpClient http, PlayStoreConfig config,
                                        std::shared_ptr<netkit::Pacer> pacer,
                                        std::shared_ptr<DetailsCache> persistent) {
    return PlayStoreClient(std::move(config), std::move(http), std::move(pacer),
                           std::move(persistent));
}

PlayStoreClient default_store_google_client(netkit::HttpClient http, PlayStoreConfig config) {
    auto pacer = std::make_shared<netkit::Pacer>(config.pacing, http.shared_clock());
    return new_store_google_client(std::move(http), std::move(config), std::move(pacer));
}

Result<PlayDetails, PlayStoreError> fetch_details_page(const PlayStoreClient& client,
                                                       std::string_view app_id,
                                                       std::string_view country,
                                                       std::string_view language,
                                                       std::stop_token stop) {
    netkit::RequestSpec spec(client.url("/store/apps/details"));
    spec.query = {
        {"id", std::string(app_id)}, {"hl", std::string(language)}, {"gl", wire_country(country)}};
    auto response = client.send(spec, std::move(stop));
    if (!response) return unexpected(map_page_error(std::move(response.error()), app_id));
    return parse_details_page(response->body, app_id);
}

Result<PlayDetails, PlayStoreError> play_app_details(const PlayStoreClient& client,
                                                     std::string_view app_id,
                                                     std::string_view country,
                                                     std::string_view language,
                                                     std::stop_token stop) {
    const std::string cc = trim_ascii_lower(country);
    const RecordKey key{std::string(app_id), cc, std::string(language)};
    if (auto cached = client.record_cache().get(key)) return std::move(*cached);
    auto record = VQ_TRY(fetch_details_page(client, app_id, cc, language, std::move(stop)));
    put_details(client.record_cache(), client.details_store(), app_id, cc, language, record);
    return record;
}

Result<std::vector<AppSummary>, PlayStoreError> search_apps(const PlayStoreClient& client,
                                                            std::string_view country,
                                                            std::string_view language,
                                                            std::string_view term,
                                                            std::stop_token stop) {
    if (!client.config().use_rpc) return search_page(client, country, language, term, stop);
    const std::string phrase(term);
    auto found = search_rpc(client, country, language, term, stop);
    if (found && !found->empty()) return found;
    // A stopped search asks nothing more.
    if (stop.stop_requested()) {
        return unexpected(PlayStoreError::http(
            netkit::NetError::transport(std::string(netkit::kCancelledMessage))));
    }
    if (found) {
        log_event(LogLevel::debug, kFetchTarget, "search RPC found nothing; checking the page",
                  {{"phrase", phrase}});
    } else if (found.error().is_blocked()) {
        return found;
    } else if (found.error().is(PlayStoreError::Kind::Parse) &&
               found.error().parse.kind == PlayParseError::Kind::RpcRefused) {
        log_event(LogLevel::info, kFetchTarget, "search RPC refused; using the page",
                  {{"phrase", phrase}, {"error", display_store_google_error(found.error())}});
        client.pacer().slow_down();
    } else {
        log_event(LogLevel::info, kFetchTarget, "search RPC failed; using the page",
                  {{"phrase", phrase}, {"error", display_store_google_error(found.error())}});
    }
    return search_page(client, country, language, term, stop);
}

Result<Serp, PlayStoreError> play_search(const PlayStoreClient& client, std::string_view country,
                                         std::string_view language, std::string_view term,
                                         std::stop_token stop) {
    const std::string cc = trim_ascii_lower(country);
    auto results = VQ_TRY(search_apps(client, cc, language, term, std::move(stop)));
    const UtcTime now = client.http().clock().now();
    Serp serp;
    serp.phrase = term;
    serp.country = cc;
    serp.store = Store::google;
    for (const auto& app : results) serp.result_ids.push_back(app.id);
    CompletionPlan plan = plan_completion(client.config().details_depth, client.details_store(),
                                          term, results, language);
    serp.results = std::move(plan.results);
    serp.day = system_local_day(now);
    serp.checked_at = now;
    serp.details_cached = plan.cached;
    serp.details_skipped = plan.skipped;
    serp.details_missing = plan.missing_count;
    return serp;
}

}  // namespace vorlaquin::store_google
