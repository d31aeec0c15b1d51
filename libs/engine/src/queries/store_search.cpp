#include "vorlaquin/engine/queries/store_search.hpp"

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/stores/store_clients.hpp"
#include "vorlaquin/netkit/store_link.hpp"

namespace vorlaquin::engine {

std::uint32_t store_search_limit(std::optional<std::uint32_t> limit) {
    if (!limit) return kStoreSearchDefaultLimit;
    if (*limit == 0) return 1;
    return std::min(*limit, kStoreSearchMaxLimit);
}

ApiResult<std::vector<AppSummary>> search_store(Engine& engine, Store store, std::string_view term,
                                                std::string_view country,
                                                std::optional<std::uint32_t> limit,
                                                std::stop_token stop) {
    const std::string trimmed(trim_unicode(term));
    const std::string lowered = ascii_lower(country);
    const std::uint32_t count = store_search_limit(limit);
    // The word list only refines how results are read; a bundle that cannot be read does not
    // stop a search.
    if (engine.data_bundle) (void)current_audit_tables(*engine.data_bundle);
    auto apps = VQ_TRY(search_apps(engine.store_clients, store, trimmed, lowered, count, stop));
    std::vector<AppSummary> cleaned;
    cleaned.reserve(apps.size());
    for (const auto& app : apps) cleaned.push_back(netkit::sanitize_app_summary(app));
    return cleaned;
}

}  // namespace vorlaquin::engine
