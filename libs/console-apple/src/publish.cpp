#include "vorlaquin/console-apple/publish.hpp"

#include <algorithm>

#include "resources.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::console_apple {

namespace {

using rules::ListingField;

template <class T>
std::optional<std::string> member_of(const T* record, std::optional<std::string> T::*member) {
    if (record == nullptr) return std::nullopt;
    return record->*member;
}

void add_change(std::vector<FieldChange>& changes, std::optional<FieldChange> change) {
    if (change) changes.push_back(std::move(*change));
}

std::optional<std::string> new_text_of(const std::vector<FieldChange>& changes,
                                       ListingField field) {
    for (const auto& change : changes) {
        if (change.field == field) return change.new_text;
    }
    return std::nullopt;
}

template <class T>
void append(std::vector<T>& to, std::vector<T> from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

// One locale's publish as it goes: the outcome being filled, the errors met, whether anything was
// created.
struct Publish {
    const AscClient& client;
    const PublishContext& context;
    const rules::Listing& listing;
    const rules::ListingLinks* links = nullptr;
    LocalePublishOutcome outcome;
    std::vector<std::string> errors;
    bool created = false;

    std::optional<std::string> link(std::optional<std::string> rules::ListingLinks::*member) const {
        return member_of(links, member);
    }

    void write_version_localization() {
        const std::string& locale = outcome.locale;
        const auto* existing = find_by_locale(context.version_localizations, locale);
        std::vector<FieldChange> changes;
        add_change(changes, field_change(ListingField::keywords,
                                         member_of(existing, &AscVersionLocalization::keywords),
                                         listing.keywords));
        add_change(changes, field_change(ListingField::description,
                                         member_of(existing, &AscVersionLocalization::description),
                                         listing.description));
        if (!existing && !listing.description && context.primary_locale) {
            const auto* primary =
                find_by_locale(context.version_localizations, *context.primary_locale);
            if (primary && primary->description) {
                changes.push_back({ListingField::description, std::nullopt, *primary->description});
                outcome.notes.push_back("description copied from primary locale " +
                                        *context.primary_locale);
            }
        }
        add_change(changes,
                   field_change(ListingField::promotional_text,
                                member_of(existing, &AscVersionLocalization::promotional_text),
                                listing.promotional_text));

        std::vector<std::string> notes;
        VersionLocalizationFields fields;
        fields.whats_new =
            link_change("What's New", member_of(existing, &AscVersionLocalization::whats_new),
                        link(&rules::ListingLinks::whats_new), notes);
        fields.marketing_url = link_change(
            "marketing URL", member_of(existing, &AscVersionLocalization::marketing_url),
            link(&rules::ListingLinks::marketing_url), notes);
        fields.support_url =
            link_change("support URL", member_of(existing, &AscVersionLocalization::support_url),
                        link(&rules::ListingLinks::support_url), notes);
        if (changes.empty() && notes.empty()) return;

        fields.keywords = new_text_of(changes, ListingField::keywords);
        fields.description = new_text_of(changes, ListingField::description);
        fields.promotional_text = new_text_of(changes, ListingField::promotional_text);
        auto saved = save_version_localization(
            client, context.version_id, locale, fields,
            existing ? std::optional<std::string>(existing->id) : std::nullopt);
        if (!saved) {
            errors.push_back(display_asc_error(saved.error()));
            return;
        }
        append(outcome.changes, std::move(changes));
        append(outcome.notes, std::move(notes));
        created = created || !existing;
    }

    void write_app_info_localization() {
        const std::string& locale = outcome.locale;
        const auto* existing = find_by_locale(context.app_info_localizations, locale);
        std::vector<FieldChange> changes;
        add_change(changes,
                   field_change(ListingField::title,
                                member_of(existing, &AscAppInfoLocalization::name), listing.title));
        add_change(changes, field_change(ListingField::subtitle,
                                         member_of(existing, &AscAppInfoLocalization::subtitle),
                                         listing.subtitle));
        std::vector<std::string> notes;
        AppInfoLocalizationFields fields;
        fields.privacy_policy_url = link_change(
            "privacy policy URL", member_of(existing, &AscAppInfoLocalization::privacy_policy_url),
            link(&rules::ListingLinks::privacy_url), notes);
        if (changes.empty() && notes.empty()) return;

        if (!context.app_info_id) {
            errors.push_back(display_asc_error(AscError::invalid_input(
                "name/subtitle are locked: no app info is in an editable state")));
            return;
        }
        if (!existing && !listing.title) {
            outcome.notes.push_back(
                "name required to add this locale's app info; subtitle skipped");
            return;
        }
        fields.name = new_text_of(changes, ListingField::title);
        fields.subtitle = new_text_of(changes, ListingField::subtitle);
        const auto existing_id = existing ? std::optional<std::string>(existing->id) : std::nullopt;
        auto saved =
            save_app_info_localization(client, *context.app_info_id, locale, fields, existing_id);
        if (saved) {
            append(outcome.changes, std::move(changes));
            append(outcome.notes, std::move(notes));
            created = created || !existing;
            return;
        }
        if (saved.error().kind != AscError::Kind::NameTaken || !fields.name) {
            errors.push_back(display_asc_error(saved.error()));
            return;
        }

        // Another app owns the name: keep the rest of the write without it.
        outcome.notes.push_back("another app already uses the name \"" + *fields.name + "\"");
        outcome.name_taken = *fields.name;
        if (!existing) {
            outcome.notes.push_back("app info not added yet: a new language needs a name");
            return;
        }
        if (!fields.subtitle && !fields.privacy_policy_url) return;
        fields.name.reset();
        auto retried =
            save_app_info_localization(client, *context.app_info_id, locale, fields, existing_id);
        if (!retried) {
            errors.push_back(display_asc_error(retried.error()));
            return;
        }
        std::erase_if(changes, [](const FieldChange& c) { return c.field == ListingField::title; });
        append(outcome.changes, std::move(changes));
        append(outcome.notes, std::move(notes));
    }

    void settle() {
        if (!errors.empty()) {
            std::string joined;
            for (const auto& e : errors) joined += (joined.empty() ? "" : "; ") + e;
            outcome.error = std::move(joined);
            outcome.status = PublishStatus::Failed;
        } else if (created) {
            outcome.status = PublishStatus::Created;
        } else if (!outcome.changes.empty() ||
                   std::any_of(outcome.notes.begin(), outcome.notes.end(),
                               [](const std::string& n) { return n.ends_with(" updated"); })) {
            outcome.status = PublishStatus::Updated;
        } else {
            outcome.status = PublishStatus::Unchanged;
        }
    }
};

}  // namespace

std::optional<FieldChange> field_change(ListingField field,
                                        const std::optional<std::string>& console_text,
                                        const std::optional<std::string>& listing_text) {
    if (!listing_text || *listing_text == console_text.value_or("")) return std::nullopt;
    return FieldChange{field, console_text, *listing_text};
}

std::optional<std::string> link_change(std::string_view label,
                                       const std::optional<std::string>& console_text,
                                       const std::optional<std::string>& new_text,
                                       std::vector<std::string>& notes) {
    if (!new_text) return std::nullopt;
    const std::string_view trimmed = trim_unicode(*new_text);
    if (trimmed.empty()) return std::nullopt;
    if (console_text && trim_unicode(*console_text) == trimmed) return std::nullopt;
    notes.push_back(std::string(label) + " updated");
    return std::string(trimmed);
}

LocalePublishOutcome publish_locale_listing(const AscClient& client, const PublishContext& context,
                                            const rules::Listing& listing) {
    Publish publish{client, context, listing};
    publish.outcome.locale = std::string(trim_unicode(listing.locale));
    if (auto it = context.links.find(publish.outcome.locale); it != context.links.end()) {
        publish.links = &it->second;
    }
    publish.write_version_localization();
    publish.write_app_info_localization();
    publish.settle();
    return std::move(publish.outcome);
}

}  // namespace vorlaquin::console_apple
