#include "vorlaquin/engine/projects/app_context.hpp"

#include <algorithm>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/projects/keywords.hpp"
#include "vorlaquin/rules/listing_copy.hpp"
#include "vorlaquin/rules/markets.hpp"

namespace vorlaquin::engine {
namespace {

bool is_blank(const std::optional<std::string>& text) {
    return !text || trim_unicode(*text).empty();
}

// "en", "en-US", "EN_gb": the lower-cased locale starts with "en" (so one letter never counts).
bool is_english_locale(std::string_view locale) {
    return locale.size() >= 2 && ascii_lower(locale.substr(0, 2)) == "en";
}

std::string_view trim_unicode_end(std::string_view text) {
    const std::string_view trimmed = trim_unicode(text);
    if (trimmed.empty()) return trimmed;
    return text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size());
}

std::optional<std::string> brief_from_listings(const std::vector<storage::StoredListing>& listings) {
    const auto described = [](const storage::StoredListing& listing) {
        return !is_blank(listing.description);
    };
    auto source = std::find_if(listings.begin(), listings.end(), [&](const auto& listing) {
        return described(listing) && is_english_locale(listing.locale);
    });
    if (source == listings.end()) source = std::find_if(listings.begin(), listings.end(), described);
    if (source == listings.end()) return std::nullopt;
    return brief_from_description(*source->description);
}

// The locale the market's listings are written in.
std::string market_listing_locale(const rules::MarketInfo& market) {
    if (market.keywordLocale) return *market.keywordLocale;
    if (!market.listingLocales.empty()) return market.listingLocales.front();
    return market.searchLanguage;
}

}  // namespace

std::string brief_from_description(std::string_view description) {
    const std::string_view text = trim_unicode(description);
    if (char_count(text) <= kListingBriefChars) return std::string(text);
    std::string_view head = truncate_chars(text, kListingBriefChars);
    std::size_t cut = head.rfind('\n');
    if (cut == std::string_view::npos) cut = head.rfind(' ');
    if (cut != std::string_view::npos) head = head.substr(0, cut);
    return std::string(trim_unicode_end(head));
}

rules::Listing clone_listing(const storage::StoredListing& listing) {
    return {listing.locale,      listing.title,
            listing.subtitle,    listing.keywords,
            listing.short_description, listing.description,
            listing.promotional_text};
}

ApiResult<AppContext> load_project_listings(Engine& engine, const storage::ProjectRow& project) {
    AppContext context;
    if (!is_blank(project.brief)) {
        context.brief = project.brief;
    } else {
        // Without a brief of its own the app is described by a stored listing; a failed read only
        // leaves the brief out.
        auto listings = with_db(engine, [&](storage::Connection& conn) {
            return storage::read_project_listings(conn, project.id);
        });
        if (listings) context.brief = brief_from_listings(*listings);
    }
    if (project.kind != storage::ProjectKind::brainstorm) context.app_name = project.name;
    context.store = project.store;
    context.avoid = VQ_TRY(load_avoided_phrases(engine, project.id));
    return context;
}

ApiResult<std::optional<rules::Listing>> load_market_listing(Engine& engine,
                                                             const storage::ProjectRow& project) {
    const rules::MarketInfo* market = rules::find_market(project.store, project.main_country);
    if (!market) {
        return unexpected(
            api_error_invalid_input("unknown market \"" + project.main_country + "\""));
    }
    const std::string locale = market_listing_locale(*market);
    const auto listings = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::read_project_listings(conn, project.id);
    }));
    if (listings.empty()) return std::optional<rules::Listing>();
    auto picked = std::find_if(listings.begin(), listings.end(), [&](const auto& listing) {
        return rules::locales_match(listing.locale, locale);
    });
    if (picked == listings.end()) picked = listings.begin();
    return std::optional<rules::Listing>(clone_listing(*picked));
}

}  // namespace vorlaquin::engine
