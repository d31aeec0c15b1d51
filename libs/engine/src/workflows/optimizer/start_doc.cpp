#include "vorlaquin/engine/optimizer/start_doc.hpp"

#include <algorithm>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/consoles/credentials.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/rules/listing_copy.hpp"
#include "vorlaquin/storage/listings.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

ApiResult<const rules::MarketInfo*> require_test_market(const rules::MarketInfo* market,
                                                        std::string_view locale) {
    if (market == nullptr) {
        return unexpected(
            api_error_invalid_input("no test market for locale \"" + std::string(locale) + "\""));
    }
    return market;
}

ApiResult<std::optional<rules::Listing>> load_stored_listing(Engine& engine,
                                                             std::int64_t project_id,
                                                             std::string_view locale) {
    auto stored = with_db(engine, [&](storage::Connection& conn) {
        return storage::read_listing(conn, project_id, locale);
    });
    if (!stored) return unexpected(std::move(stored).error());
    if (!*stored) return std::optional<rules::Listing>();
    const storage::StoredListing& row = **stored;
    return std::optional<rules::Listing>(rules::Listing{row.locale, row.title, row.subtitle,
                                                        row.keywords, row.short_description,
                                                        row.description, row.promotional_text});
}

std::optional<rules::Listing> listing_if_market_locale(std::optional<rules::Listing> listing,
                                                       const rules::MarketInfo& market) {
    if (!listing) return std::nullopt;
    const std::string language = market.keywordLocale ? *market.keywordLocale
                                 : !market.listingLocales.empty() ? market.listingLocales.front()
                                                                  : market.searchLanguage;
    if (language.empty()) {
        if (listing->locale.empty()) return listing;
        return std::nullopt;
    }
    if (!rules::locales_match(listing->locale, language)) return std::nullopt;
    return listing;
}

std::vector<std::string> brand_terms_from_name(const storage::ProjectRow& project) {
    if (project.kind != storage::ProjectKind::mine) return {};
    for (std::string_view separator : {":", " - ", " \u2013 ", " | "}) {
        const std::size_t at = project.name.find(separator);
        if (at == std::string::npos) continue;
        const std::string_view brand = trim_unicode(std::string_view(project.name).substr(0, at));
        if (brand.empty()) return {};
        return {std::string(brand)};
    }
    return {};
}

bool has_console_link(Engine& engine, const storage::ProjectRow& project) {
    if (!project.store_app_id) return false;
    return project_console_account(engine, project).has_value();
}

std::vector<std::string> phrases_in_country(
    std::span<const std::pair<std::string, std::string>> pairs, std::string_view country,
    std::size_t n) {
    std::vector<std::string> phrases;
    for (const auto& [pair_country, phrase] : pairs) {
        if (phrases.size() >= n) break;
        if (pair_country == country) phrases.push_back(phrase);
    }
    return phrases;
}

ApiStatus start_optimizer_doc(Engine& engine, std::int64_t project_id,
                              const OptimizerStartInput& input) {
    return update_optimizer_doc_with(engine, project_id, [&](OptimizerDoc& doc) -> ApiStatus {
        OptimizerDoc fresh = fresh_optimizer_doc(project_id, input.store);
        fresh.brand_terms = input.brand_terms;
        fresh.last_publish = std::move(doc.last_publish);
        fresh.next_option = 1;
        OptimizerState& state = fresh.state;
        state.step = OptimizerStep::scouting;
        state.main_locale = input.main_locale;
        state.main_market = input.main_market;
        state.current = input.current;
        state.localize_scope = LocalizeScope::markets;
        state.keywords_unknown = input.keywords_unknown;
        state.last_published_at = std::move(doc.state.last_published_at);
        state.last_published_version = std::move(doc.state.last_published_version);
        state.links = std::move(doc.state.links);
        doc = std::move(fresh);
        return {};
    });
}

}  // namespace vorlaquin::engine
