// The optimizer's listing links: the checks a link and the contact e-mail pass before they are
// stored, and which locales receive the links when listings are written (only when the owner
// switched them on for publishing; every language, or the main locale alone). Pure functions.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"

namespace vorlaquin::engine {

inline constexpr std::size_t kListingLinkMaxBytes = 255;
inline constexpr std::size_t kContactEmailMaxBytes = 254;

// An http or https URL with a host, at most 255 bytes; else `invalid_input` "the {label} is not a
// valid link", "the {label} must start with https://" or "the {label} is longer than 255
// characters".
ApiStatus check_listing_link(std::string_view label, std::string_view text);

// At most 254 bytes, no white space, an at sign that is not the first character with a full stop
// after it, and no full stop at the end.
bool contact_email_looks_right(std::string_view text);

struct LocaleLinks {
    std::optional<std::string> whats_new;
    std::optional<std::string> marketing_url;
    std::optional<std::string> support_url;
    std::optional<std::string> privacy_url;
    friend bool operator==(const LocaleLinks&, const LocaleLinks&) = default;
};

// The links each of `locales` receives, keyed by the locale as given; empty unless `publish` is on.
std::map<std::string, LocaleLinks> links_by_locale(const OptimizerDoc& doc,
                                                   std::span<const std::string> locales);

}  // namespace vorlaquin::engine
