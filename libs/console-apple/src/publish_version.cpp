#include <set>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/console-apple/publish.hpp"

namespace vorlaquin::console_apple {

namespace {

using rules::ListingField;

// The App Store fields with a limit, in the order they are checked.
constexpr ListingField kLimitedFields[] = {ListingField::title, ListingField::subtitle,
                                           ListingField::keywords, ListingField::promotional_text,
                                           ListingField::description};

bool is_locale_text(std::string_view locale) {
    if (locale.empty()) return false;
    for (const char c : locale) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Uses the editable version: as it is when its string is the chosen one, else renamed.
Result<PublishVersion, AscError> use_editable(const AscClient& client, const AscVersion& editable,
                                              std::string_view version_string) {
    if (editable.version_string == version_string) {
        return PublishVersion{editable, {VersionActionKind::reused, {}}};
    }
    AscVersion renamed = VQ_TRY(set_version_string(client, editable.id, version_string));
    return PublishVersion{std::move(renamed),
                          {VersionActionKind::renamed, editable.version_string}};
}

}  // namespace

Result<std::vector<std::string>, AscError> check_publish_listings(
    const std::vector<rules::Listing>& listings) {
    std::vector<std::string> warnings;
    std::set<std::string> seen;
    for (const rules::Listing& listing : listings) {
        const std::string locale(trim_unicode(listing.locale));
        if (!is_locale_text(locale)) {
            return unexpected(AscError::invalid_input("invalid locale '" + listing.locale + "'"));
        }
        if (!seen.insert(ascii_lower(locale)).second) {
            return unexpected(AscError::invalid_input("duplicate locale '" + locale + "'"));
        }
        for (const ListingField field : kLimitedFields) {
            const auto& text = rules::listing_field_text(listing, field);
            if (!text) continue;
            const std::size_t count = char_count(*text);
            const std::uint32_t limit = rules::field_limit(field);
            if (count > limit) {
                return unexpected(AscError::invalid_input(
                    locale + ": " + std::string(rules::listing_field_display_name(field)) +
                    " is " + std::to_string(count) + " characters (limit " +
                    std::to_string(limit) + ")"));
            }
        }
        if (listing.short_description) {
            warnings.push_back(locale + ": short description is a Google Play field and was ignored");
        }
    }
    return warnings;
}

Result<std::vector<std::uint64_t>, AscError> parse_version_string(std::string_view version) {
    auto numbers = parse_version_numbers(version);
    if (!numbers) {
        return unexpected(
            AscError::invalid_input("invalid version string '" + std::string(version) + "'"));
    }
    return std::move(*numbers);
}

Result<PublishVersion, AscError> settle_publish_version(const AscClient& client,
                                                        std::string_view app_id,
                                                        std::string_view version_string) {
    const auto versions = VQ_TRY(list_app_store_versions(client, app_id, AscPlatform::Ios));
    if (const auto editable = editable_version(versions)) {
        return use_editable(client, *editable, version_string);
    }
    for (const AscVersion& version : versions) {
        if (version.version_string != version_string) continue;
        if (const auto busy = blocking_version(version)) {
            return unexpected(AscError::version_busy(busy->version_string, busy->state));
        }
        return unexpected(AscError::invalid_input("version " + std::string(version_string) +
                                                  " already exists and is not editable; pick a "
                                                  "newer version"));
    }
    auto created = create_app_store_version(client, app_id, AscPlatform::Ios, version_string);
    if (created) return PublishVersion{std::move(*created), {VersionActionKind::created, {}}};
    const AscError& error = created.error();
    if (error.kind != AscError::Kind::Api || error.status != 409) {
        return unexpected(std::move(created).error());
    }
    const auto again = VQ_TRY(list_app_store_versions(client, app_id, AscPlatform::Ios));
    if (const auto editable = editable_version(again)) {
        return use_editable(client, *editable, version_string);
    }
    if (const auto in_flight = latest_in_flight_version(again)) {
        return unexpected(AscError::version_busy(in_flight->version_string, *in_flight->state));
    }
    return unexpected(std::move(created).error());
}

}  // namespace vorlaquin::console_apple
