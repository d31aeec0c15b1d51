// The links and release texts kept per listing locale beside the listing copy (the optimizer's
// `links` map, keyed by locale). The console clients read them when they publish a locale.
#pragma once

#include <optional>
#include <string>

namespace vorlaquin::rules {

// Every member is optional: absent means "leave the console's value as it is".
struct ListingLinks {
    std::optional<std::string> whats_new;
    std::optional<std::string> marketing_url;
    std::optional<std::string> support_url;
    std::optional<std::string> privacy_url;
    std::optional<std::string> contact_email;
};

}  // namespace vorlaquin::rules
