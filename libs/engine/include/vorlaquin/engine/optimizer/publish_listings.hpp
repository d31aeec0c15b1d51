// What the optimizer would publish: the listing of every locale that is ready to go out, narrowed
// by a publish command's `locales` and `fields`, and the summary the owner confirms before an
// agent's publish. Pure functions of the document read beforehand.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

// The main listing (the chosen option's names and keyword fields with the copy texts switched on
// for publishing) followed by each ready or edited locale draft of another locale, first draft of
// a locale only. `invalid_input` "choose an option first" without a usable choice.
ApiResult<std::vector<rules::Listing>> chosen_option_listings(const OptimizerDoc& doc);

// A publish command's choice: absent lists select everything, empty ones nothing. Field names are
// the six listing field wire names and `whats_new`, `marketing_url`, `support_url`, `privacy_url`,
// `contact_email`, compared exactly.
struct PublishSelection {
    std::optional<std::vector<std::string>> locales;
    std::optional<std::vector<std::string>> fields;
};

std::vector<rules::Listing> filter_publish_listings(const PublishSelection& selection,
                                                    std::vector<rules::Listing> listings);
ListingLinks filter_publish_links(const PublishSelection& selection, ListingLinks links);

struct PublishSummary {
    Store store = Store::apple;
    std::string app_name;
    std::string store_app_id;  // empty without one
    std::optional<std::string> version;
    std::vector<std::string> locales;
    std::vector<std::string> fields;  // text fields first; the caller appends the link fields
    friend bool operator==(const PublishSummary&, const PublishSummary&) = default;
};

PublishSummary publish_summary(const storage::ProjectRow& project,
                               const std::optional<std::string>& version,
                               const std::vector<rules::Listing>& listings);

// The wire names of the links a publish writes: none unless `publish` is on; App Store What's New,
// marketing, support and privacy links, Google Play marketing link and contact e-mail, each only
// when present.
std::vector<std::string> link_field_names(Store store, const ListingLinks& links);

}  // namespace vorlaquin::engine
