#include "vorlaquin/engine/publish/outcome.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/console-apple/publish.hpp"
#include "vorlaquin/engine/coverage/listing_coverage.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/field_changes.hpp"
#include "vorlaquin/engine/projects/project_services.hpp"
#include "vorlaquin/engine/wire/value.hpp"
#include "vorlaquin/storage/listings.hpp"

namespace vorlaquin::engine {

namespace {

using nlohmann::json;

json optional_text(const std::optional<std::string>& text) {
    return text ? json(*text) : json(nullptr);
}

std::string_view action_name(PublishAction action) {
    switch (action) {
        case PublishAction::created: return "created";
        case PublishAction::updated: return "updated";
        case PublishAction::unchanged: return "unchanged";
        case PublishAction::failed: return "failed";
    }
    return "unchanged";
}

PublishAction action_of(console_apple::PublishStatus status) {
    switch (status) {
        case console_apple::PublishStatus::Created: return PublishAction::created;
        case console_apple::PublishStatus::Updated: return PublishAction::updated;
        case console_apple::PublishStatus::Unchanged: return PublishAction::unchanged;
        case console_apple::PublishStatus::Failed: return PublishAction::failed;
    }
    return PublishAction::failed;
}

// The stored row's texts where the published listing has none.
rules::Listing merged_over_stored(const rules::Listing& published,
                                  const std::optional<storage::StoredListing>& stored) {
    if (!stored) return published;
    rules::Listing row{published.locale,          stored->title,       stored->subtitle,
                       stored->keywords,          stored->short_description,
                       stored->description,       stored->promotional_text};
    for (const rules::ListingField field : rules::kListingFields) {
        if (const auto& text = rules::listing_field_text(published, field)) {
            rules::listing_field_text(row, field) = text;
        }
    }
    return row;
}

}  // namespace

PublishLocaleResult publish_locale_result(const console_apple::LocalePublishOutcome& outcome) {
    PublishLocaleResult result;
    result.locale = outcome.locale;
    result.action = action_of(outcome.status);
    for (const console_apple::FieldChange& change : outcome.changes) {
        result.fields.push_back({change.field, change.old_text, change.new_text});
    }
    result.notes = outcome.notes;
    result.error = outcome.error;
    result.name_taken = outcome.name_taken;
    return result;
}

json publish_locale_results_json(const std::vector<PublishLocaleResult>& results) {
    json out = json::array();
    for (const PublishLocaleResult& result : results) {
        json fields = json::array();
        for (const PublishFieldChange& change : result.fields) {
            fields.push_back({{"field", rules::listing_field_wire_name(change.field)},
                              {"before", optional_text(change.before)},
                              {"after", change.after}});
        }
        out.push_back({{"locale", result.locale},
                       {"action", action_name(result.action)},
                       {"fields", std::move(fields)},
                       {"notes", result.notes},
                       {"error", optional_text(result.error)},
                       {"name_taken", optional_text(result.name_taken)}});
    }
    return out;
}

std::vector<rules::Listing> published_listings(const std::vector<rules::Listing>& listings,
                                               const std::vector<PublishLocaleResult>& results) {
    std::vector<rules::Listing> out;
    for (const rules::Listing& listing : listings) {
        const bool published = std::ranges::any_of(results, [&](const PublishLocaleResult& r) {
            return !r.error && iequals_ascii(r.locale, listing.locale);
        });
        if (published) out.push_back(listing);
    }
    return out;
}

std::vector<std::string> failed_locale_texts(const std::vector<PublishLocaleResult>& results) {
    std::vector<std::string> out;
    for (const PublishLocaleResult& result : results) {
        if (result.error) out.push_back(result.locale + ": " + *result.error);
    }
    return out;
}

ApiStatus write_published_listings(Engine& engine, std::int64_t project_id,
                                   const std::vector<rules::Listing>& listings,
                                   const std::optional<std::string>& version) {
    const UtcTime now = engine.clock().now();
    const Day day = utc_day(engine.clock().now());
    VQ_TRY(with_db_transaction(engine, [&](storage::Connection& conn) -> storage::Status {
        std::vector<FieldEdit> changes;
        for (const rules::Listing& listing : listings) {
            const auto stored = VQ_TRY(storage::read_listing(conn, project_id, listing.locale));
            const rules::Listing row = merged_over_stored(listing, stored);
            for (FieldEdit& edit : changes_from_stored_listing(stored, row)) {
                changes.push_back(std::move(edit));
            }
            const storage::ListingCopy copy{row.locale,      row.title,
                                            row.subtitle,    row.keywords,
                                            row.short_description, row.description,
                                            row.promotional_text};
            VQ_TRY(storage::upsert_listing(conn, project_id, copy, storage::ListingSource::console,
                                           now));
        }
        return record_listing_changes(conn, project_id, day, version, changes, now);
    }));
    if (auto project = load_project(engine, project_id)) refresh_listing_coverage(engine, *project);
    return {};
}

std::optional<std::string> taken_names_warning(const std::vector<NameRename>& renames) {
    if (renames.empty()) return std::nullopt;
    std::string entries;
    for (const NameRename& rename : renames) {
        if (!entries.empty()) entries += ", ";
        entries += rename.locale + " \u201c" + rename.from + "\u201d";
    }
    return "Name taken in " + std::to_string(renames.size()) +
           (renames.size() == 1 ? " language (" : " languages (") + entries +
           "): the rest was uploaded; pick a name in Rurorad Edodev and upload it";
}

ApiStatus record_taken_names(Engine& engine, const JobContext& ctx, std::int64_t project_id,
                             const std::vector<NameRename>& renames) {
    VQ_TRY(change_optimizer_doc(engine, project_id, [&](OptimizerDoc& doc) -> ApiStatus {
        doc.state.renames = renames;
        return {};
    }));
    publish_state_changed(engine, {project_id});
    if (const auto warning = taken_names_warning(renames)) return job_warn(ctx, *warning);
    return {};
}

ApiStatus record_last_publish(Engine& engine, std::int64_t project_id, UtcTime published_at,
                              const std::optional<std::string>& version, const json& report) {
    auto value = wire::from_json(report);
    if (!value) return unexpected(internal_error("publish report: " + value.error()));
    VQ_TRY(change_optimizer_doc(engine, project_id, [&](OptimizerDoc& doc) -> ApiStatus {
        doc.state.last_published_at = format_rfc3339_seconds(published_at);
        doc.state.last_published_version = version;
        doc.last_publish = *value;
        return {};
    }));
    publish_state_changed(engine, {project_id});
    return {};
}

}  // namespace vorlaquin::engine
