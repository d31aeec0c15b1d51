#include "vorlaquin/engine/optimizer/publish_listings.hpp"

#include <algorithm>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::engine {

namespace {

using rules::ListingField;

bool same_locale(std::string_view a, std::string_view b) {
    return iequals_ascii(trim_unicode(a), trim_unicode(b));
}

bool names(const std::vector<std::string>& list, std::string_view name) {
    return std::ranges::find(list, name) != list.end();
}

}  // namespace

ApiResult<std::vector<rules::Listing>> chosen_option_listings(const OptimizerDoc& doc) {
    const OptimizerState& state = doc.state;
    const auto option = state.chosen_option_id
                            ? std::ranges::find(state.options, *state.chosen_option_id,
                                                &ListingOption::id)
                            : state.options.end();
    if (option == state.options.end()) {
        return unexpected(api_error(codes::invalid_input, "choose an option first"));
    }
    std::vector<rules::Listing> out;
    rules::Listing main = option->listing;
    main.locale = state.main_locale.value_or("en-US");
    main.description = state.copy.publish_description ? state.copy.description : std::nullopt;
    main.promotional_text = state.store == Store::apple && state.copy.publish_promotional_text
                                ? state.copy.promotional_text
                                : std::nullopt;
    out.push_back(std::move(main));
    for (const LocaleDraft& draft : state.locales) {
        if (draft.status == LocaleStatus::pending) continue;
        const bool known = std::ranges::any_of(out, [&](const rules::Listing& l) {
            return same_locale(l.locale, draft.listing.locale);
        });
        if (!known) out.push_back(draft.listing);
    }
    return out;
}

std::vector<rules::Listing> filter_publish_listings(const PublishSelection& selection,
                                                    std::vector<rules::Listing> listings) {
    if (selection.locales) {
        std::erase_if(listings, [&](const rules::Listing& l) {
            return std::ranges::none_of(*selection.locales, [&](const std::string& wanted) {
                return same_locale(l.locale, wanted);
            });
        });
    }
    if (selection.fields) {
        for (rules::Listing& listing : listings) {
            for (const ListingField field : rules::kListingFields) {
                if (!names(*selection.fields, rules::listing_field_wire_name(field))) {
                    rules::listing_field_text(listing, field).reset();
                }
            }
        }
    }
    return listings;
}

ListingLinks filter_publish_links(const PublishSelection& selection, ListingLinks links) {
    if (!selection.fields) return links;
    const auto& fields = *selection.fields;
    if (!names(fields, "whats_new")) links.whats_new.reset();
    if (!names(fields, "marketing_url")) links.marketing_url.reset();
    if (!names(fields, "support_url")) links.support_url.reset();
    if (!names(fields, "privacy_url")) links.privacy_url.reset();
    if (!names(fields, "contact_email")) links.contact_email.reset();
    return links;
}

PublishSummary publish_summary(const storage::ProjectRow& project,
                               const std::optional<std::string>& version,
                               const std::vector<rules::Listing>& listings) {
    PublishSummary summary;
    summary.store = project.store;
    summary.app_name = project.name;
    summary.store_app_id = project.store_app_id.value_or("");
    if (version) {
        const std::string_view trimmed = trim_unicode(*version);
        if (!trimmed.empty()) summary.version = std::string(trimmed);
    }
    for (const rules::Listing& listing : listings) {
        summary.locales.push_back(listing.locale);
        for (const ListingField field : rules::kListingFields) {
            if (!rules::listing_field_text(listing, field)) continue;
            const std::string name(rules::listing_field_wire_name(field));
            if (!names(summary.fields, name)) summary.fields.push_back(name);
        }
    }
    return summary;
}

std::vector<std::string> link_field_names(Store store, const ListingLinks& links) {
    std::vector<std::string> out;
    if (!links.publish) return out;
    const auto add = [&](const std::optional<std::string>& link, const char* name) {
        if (link) out.emplace_back(name);
    };
    if (store == Store::google) {
        add(links.marketing_url, "marketing_url");
        add(links.contact_email, "contact_email");
    } else {
        add(links.whats_new, "whats_new");
        add(links.marketing_url, "marketing_url");
        add(links.support_url, "support_url");
        add(links.privacy_url, "privacy_url");
    }
    return out;
}

}  // namespace vorlaquin::engine
