#include "vorlaquin/console-google/listings.hpp"

#include <unordered_set>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::console_google {

namespace {

using K = PlayError::Kind;
using netkit::HttpMethod;
using rules::Listing;
using rules::ListingField;

PlayError invalid_input(std::string text) {
    return PlayError::of(K::InvalidInput, std::move(text));
}

// The Play fields of a listing with their wire members, in change order.
struct PlayField {
    ListingField field;
    const char* member;
    std::optional<std::string> PlayListing::*play;
};
constexpr PlayField kPlayFields[] = {
    {ListingField::title, "title", &PlayListing::title},
    {ListingField::short_description, "shortDescription", &PlayListing::short_description},
    {ListingField::description, "fullDescription", &PlayListing::full_description},
};

// The App Store fields a Play publish leaves out, with their names in warnings.
struct IgnoredField {
    ListingField field;
    const char* name;
};
constexpr IgnoredField kAppStoreFields[] = {
    {ListingField::subtitle, "subtitle"},
    {ListingField::keywords, "keywords"},
    {ListingField::promotional_text, "promotional text"},
};

// Phase 1: everything that needs no request. Gives the App Store field warnings.
Result<std::vector<std::string>, PlayError> check_listings(const std::vector<Listing>& listings) {
    std::vector<std::string> warnings;
    std::unordered_set<std::string> seen;
    for (const Listing& listing : listings) {
        const std::string locale(trim_unicode(listing.locale));
        if (!is_valid_language_code(locale)) {
            return unexpected(invalid_input("invalid language code '" + listing.locale + "'"));
        }
        if (!seen.insert(ascii_lower(locale)).second) {
            return unexpected(invalid_input("duplicate language '" + locale + "'"));
        }
        for (const auto& f : kPlayFields) {
            const auto& text = rules::listing_field_text(listing, f.field);
            if (!text) continue;
            const std::size_t count = char_count(*text);
            const std::uint32_t limit = rules::field_limit(f.field);
            if (count > limit) {
                return unexpected(invalid_input(
                    locale + ": " + std::string(rules::listing_field_display_name(f.field)) +
                    " is " + std::to_string(count) + " characters (limit " + std::to_string(limit) +
                    ")"));
            }
        }
        for (const auto& f : kAppStoreFields) {
            if (rules::listing_field_text(listing, f.field)) {
                warnings.push_back(locale + ": " + f.name +
                                   " is an App Store field and was ignored");
            }
        }
    }
    return warnings;
}

const PlayListing* find_language(const std::vector<PlayListing>& listings, std::string_view code) {
    for (const auto& listing : listings) {
        if (iequals_ascii(listing.language, code)) return &listing;
    }
    return nullptr;
}

// The default language's full description, looked up once per publish.
class DefaultDescription {
  public:
    Result<std::optional<std::string>, PlayError> get(const PlayEdit& edit,
                                                      const std::vector<PlayListing>& listings) {
        if (!looked_up_) {
            const AppDetails details = VQ_TRY(get_edit_details(edit));
            looked_up_ = true;
            if (details.default_language) {
                const PlayListing* def = find_language(listings, *details.default_language);
                if (def && def->full_description && !trim_unicode(*def->full_description).empty()) {
                    value_ = def->full_description;
                }
            }
        }
        return value_;
    }

  private:
    bool looked_up_ = false;
    std::optional<std::string> value_;
};

// Phases 3 to 6 inside the open edit; any error here is rolled back by the caller.
Result<void, PlayError> publish_in_edit(const PlayEdit& edit, std::vector<Listing>& listings,
                                        const std::optional<AppDetails>& details,
                                        bool send_for_review, PlayPublishOutcome& outcome) {
    const std::vector<PlayListing> current = VQ_TRY(list_edit_listings(edit));
    DefaultDescription default_description;
    for (Listing& input : listings) {
        const std::string locale(trim_unicode(input.locale));
        const PlayListing* existing = find_language(current, locale);
        if (!existing && !input.description && input.title && input.short_description) {
            input.description = VQ_TRY(default_description.get(edit, current));
        }
        PlayLocaleResult result{locale, LocaleAction::unchanged,
                                diff_listing_fields(input, existing)};
        if (existing && !result.fields.empty()) {
            Json body = Json::object();
            for (const FieldChange& change : result.fields) {
                for (const auto& f : kPlayFields) {
                    if (f.field == change.field) body[f.member] = change.after;
                }
            }
            const std::string language = VQ_TRY(check_play_language(existing->language));
            const Json answer = VQ_TRY(
                play_edit_request(edit, HttpMethod::Patch, "/listings/" + language, {}, &body));
            if (auto decoded = play_listing_from_json(answer); !decoded) {
                return unexpected(PlayError::of(K::Unexpected, decoded.error()));
            }
            result.action = LocaleAction::updated;
        } else if (!existing) {
            if (!input.title || !input.short_description || !input.description) {
                return unexpected(invalid_input(
                    locale +
                    ": a new language needs title, short description and full description"));
            }
            const PlayListing created{locale, input.title, input.short_description,
                                      input.description, std::nullopt};
            const Json body = play_listing_to_json(created);
            const std::string language = VQ_TRY(check_play_language(locale));
            const Json answer = VQ_TRY(
                play_edit_request(edit, HttpMethod::Put, "/listings/" + language, {}, &body));
            if (auto decoded = play_listing_from_json(answer); !decoded) {
                return unexpected(PlayError::of(K::Unexpected, decoded.error()));
            }
            result.action = LocaleAction::created;
        }
        outcome.locales.push_back(std::move(result));
    }

    if (details) {
        const AppDetails now = VQ_TRY(get_edit_details(edit));
        DetailsDiff diff = diff_app_details(now, *details);
        if (!diff.changes.empty()) {
            const Json body = app_details_to_json(diff.patch);
            const Json answer =
                VQ_TRY(play_edit_request(edit, HttpMethod::Patch, "/details", {}, &body));
            if (auto decoded = app_details_from_json(answer); !decoded) {
                return unexpected(PlayError::of(K::Unexpected, decoded.error()));
            }
            outcome.details = std::move(diff.changes);
        }
    }

    bool changed = !outcome.details.empty();
    for (const auto& locale : outcome.locales) {
        changed = changed || locale.action != LocaleAction::unchanged;
    }
    if (changed) {
        VQ_TRY(validate_play_edit(edit));
        outcome.sent_for_review = VQ_TRY(commit_play_edit(edit, !send_for_review));
        outcome.committed = true;
    }
    return {};
}

}  // namespace

std::string_view locale_action_name(LocaleAction action) {
    switch (action) {
        case LocaleAction::created:
            return "created";
        case LocaleAction::updated:
            return "updated";
        case LocaleAction::unchanged:
            return "unchanged";
    }
    return "";
}

Result<PlayListingSummary, PlayError> read_play_listing(const PlayClient& client,
                                                        std::string_view package) {
    PlayEdit edit = VQ_TRY(open_play_edit(client, package));
    auto details = get_edit_details(edit);
    Result<std::vector<PlayListing>, PlayError> listings = std::vector<PlayListing>{};
    if (details) listings = list_edit_listings(edit);
    PlayListingSummary summary;
    summary.package = edit.package();
    delete_play_edit(std::move(edit));
    if (!details) return unexpected(details.error());
    if (!listings) return unexpected(listings.error());

    summary.default_language = details->default_language;
    bool default_seen = false;
    for (const auto& listing : *listings) {
        summary.languages.push_back(listing.language);
        if (!default_seen && summary.default_language &&
            listing.language == *summary.default_language) {
            default_seen = true;
            summary.title = listing.title;
        }
    }
    return summary;
}

Result<PlayListingSummary, PlayError> check_play_access(const PlayClient& client,
                                                        std::string_view package) {
    VQ_TRY(play_access_token(client.token_source, client.http));
    return read_play_listing(client, package);
}

Listing play_listing_to_listing(const PlayListing& listing) {
    Listing out;
    out.locale = listing.language;
    out.title = listing.title;
    out.short_description = listing.short_description;
    out.description = listing.full_description;
    return out;
}

std::vector<FieldChange> diff_listing_fields(const Listing& requested, const PlayListing* current) {
    std::vector<FieldChange> changes;
    for (const auto& f : kPlayFields) {
        const auto& want = rules::listing_field_text(requested, f.field);
        if (!want) continue;
        std::optional<std::string> have = current ? current->*f.play : std::nullopt;
        if (*want == have.value_or("")) continue;
        changes.push_back(FieldChange{f.field, std::move(have), *want});
    }
    return changes;
}

Result<PlayPublishOutcome, PlayError> publish_play_listings(
    const PlayClient& client, std::string_view package, std::vector<Listing> listings,
    const std::optional<AppDetails>& details, bool send_for_review) {
    PlayPublishOutcome outcome;
    outcome.warnings = VQ_TRY(check_listings(listings));
    PlayEdit edit = VQ_TRY(open_play_edit(client, package));
    outcome.package = edit.package();
    auto done = publish_in_edit(edit, listings, details, send_for_review, outcome);
    if (!done) {
        const bool rolled_back = delete_play_edit(std::move(edit));
        return unexpected(PlayError::edit_failed(rolled_back, std::move(done.error())));
    }
    if (!outcome.committed) delete_play_edit(std::move(edit));
    return outcome;
}

}  // namespace vorlaquin::console_google
