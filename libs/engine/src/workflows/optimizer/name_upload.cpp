#include "vorlaquin/engine/optimizer/name_upload.hpp"

#include <algorithm>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/console-apple/apps.hpp"
#include "vorlaquin/console-apple/versions.hpp"
#include "vorlaquin/engine/consoles/console_clients.hpp"
#include "vorlaquin/engine/consoles/credentials.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/field_changes.hpp"
#include "vorlaquin/engine/optimizer/field_edits.hpp"
#include "vorlaquin/engine/optimizer/links.hpp"
#include "vorlaquin/engine/optimizer/publish_listings.hpp"
#include "vorlaquin/engine/projects/project_services.hpp"
#include "vorlaquin/storage/listings.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::string_view kRenameLog = "engine::workflows::optimizer::rename";

using console_apple::AscError;

std::string curly_quoted(std::string_view name) { return "\u201c" + std::string(name) + "\u201d"; }

// Replaces the first record of the same language; none is replaced when there is none.
void put_rename(OptimizerDoc& doc, const NameRename& rename) {
    auto& renames = doc.state.renames;
    auto it = std::ranges::find_if(
        renames, [&](const NameRename& r) { return iequals_ascii(r.locale, rename.locale); });
    if (it != renames.end()) *it = rename;
}

struct NameWrite {
    std::optional<std::string> subtitle;
    std::optional<std::string> privacy_url;
};

// Writes the name into the editable app info of the app: the existing localization gets the name
// only, a missing one is created with the subtitle and privacy link too. Gives whether another app
// already uses the name.
Result<bool, AscError> write_app_name(const console_apple::AscClient& client,
                                      std::string_view app_id, std::string_view locale,
                                      const std::string& name, const NameWrite& extra) {
    auto infos = console_apple::list_app_infos(client, app_id);
    if (!infos) return unexpected(std::move(infos).error());
    const auto info = console_apple::editable_app_info(*infos);
    if (!info) {
        return unexpected(AscError::invalid_input(
            "name/subtitle are locked: no app info is in an editable state"));
    }
    auto localizations = console_apple::list_app_info_localizations(client, info->id);
    if (!localizations) return unexpected(std::move(localizations).error());
    const auto* existing = console_apple::find_app_info_localization(*localizations, locale);
    console_apple::AppInfoLocalizationFields fields;
    fields.name = name;
    std::optional<std::string> existing_id;
    if (existing != nullptr) {
        existing_id = existing->id;
    } else {
        fields.subtitle = extra.subtitle;
        fields.privacy_policy_url = extra.privacy_url;
    }
    auto saved =
        console_apple::save_app_info_localization(client, info->id, locale, fields, existing_id);
    if (saved) return false;
    if (saved.error().kind == AscError::Kind::NameTaken) return true;
    return unexpected(std::move(saved).error());
}

}  // namespace

ApiResult<ReplacementName> check_replacement_name(const std::vector<NameRename>& renames,
                                                  std::string_view locale, std::string_view name) {
    auto it = std::ranges::find_if(
        renames, [&](const NameRename& r) { return iequals_ascii(r.locale, locale); });
    if (it == renames.end()) {
        return unexpected(api_error(codes::invalid_input,
                                    "no taken name to replace in " + std::string(locale)));
    }
    const std::string_view trimmed = trim_unicode(name);
    if (trimmed.empty()) return unexpected(api_error(codes::invalid_input, "the name is empty"));
    if (char_count(trimmed) > kAppNameMaxChars) {
        return unexpected(api_error(codes::invalid_input, "the name is over " +
                                                              std::to_string(kAppNameMaxChars) +
                                                              " characters"));
    }
    return ReplacementName{*it, std::string(trimmed)};
}

ApiResult<std::string> require_store_app_id(const storage::ProjectRow& project) {
    if (!project.store_app_id || project.store_app_id->empty()) {
        return unexpected(
            api_error(codes::invalid_input, "this project has no app to publish to"));
    }
    return *project.store_app_id;
}

ApiResult<std::optional<std::string>> subtitle_for_name_upload(Engine& engine,
                                                               const OptimizerDoc& doc,
                                                               std::int64_t project_id,
                                                               std::string_view locale) {
    if (auto listings = chosen_option_listings(doc)) {
        auto it = std::ranges::find_if(*listings, [&](const rules::Listing& l) {
            return iequals_ascii(l.locale, locale);
        });
        if (it != listings->end() && it->subtitle) return it->subtitle;
    }
    return with_db(engine, [&](storage::Connection& conn)
                               -> storage::StorageResult<std::optional<std::string>> {
        auto row = VQ_TRY(storage::read_listing(conn, project_id, locale));
        if (!row) return std::optional<std::string>();
        return row->subtitle;
    });
}

NameRename update_name_rename(NameRename rename, const std::string& name, bool taken) {
    if (taken) {
        rename.tried.push_back(name);
        rename.note = curly_quoted(name) + " is taken too; pick another name";
    } else {
        rename.to = name;
        rename.note = "uploaded the name you chose";
    }
    return rename;
}

ApiStatus record_name_upload(Engine& engine, std::int64_t project_id, const NameRename& rename,
                             bool taken) {
    VQ_TRY(change_optimizer_doc(engine, project_id, [&](OptimizerDoc& doc) -> ApiStatus {
        put_rename(doc, rename);
        if (!taken && rename.to) {
            auto before = field_text_for_locale(doc, rename.locale, rules::ListingField::title);
            if (apply_field_edit(doc, rename.locale, rules::ListingField::title, rename.to)) {
                doc.state.history = record_history_step(
                    std::move(doc.state.history), "Name uploaded",
                    {FieldEdit{rename.locale, rules::ListingField::title, std::move(before),
                               rename.to}});
            }
        }
        return {};
    }));
    publish_state_changed(engine, {project_id});
    if (taken || !rename.to) return {};

    const UtcTime now = engine.clock().now();
    return with_db_transaction(engine, [&](storage::Connection& conn) -> storage::StorageResult<void> {
        auto row = VQ_TRY(storage::read_listing(conn, project_id, rename.locale));
        if (!row) return {};
        const rules::Listing renamed{row->locale,           rename.to,
                                     row->subtitle,         row->keywords,
                                     row->short_description, row->description,
                                     row->promotional_text};
        const std::vector<FieldEdit> changes = changes_from_stored_listing(row, renamed);
        const storage::ListingCopy copy{renamed.locale,   renamed.title,
                                        renamed.subtitle, renamed.keywords,
                                        renamed.short_description, renamed.description,
                                        renamed.promotional_text};
        VQ_TRY(storage::upsert_listing(conn, project_id, copy, storage::ListingSource::console, now));
        return record_listing_changes(conn, project_id, utc_day(now), std::nullopt, changes, now);
    });
}

ApiStatus run_name_upload(JobContext& ctx, const tasks::NameUpload& task) {
    Engine& engine = ctx.engine();
    const storage::ProjectRow project = VQ_TRY(load_project(engine, task.project_id));
    if (project.store == Store::google) {
        return unexpected(
            api_error(codes::invalid_input, "only App Store Connect refuses taken names"));
    }
    const storage::ConsoleAccountRow account = VQ_TRY(project_console_account(engine, project));
    const std::string app_id = VQ_TRY(require_store_app_id(project));
    const OptimizerDoc doc = VQ_TRY(load_optimizer_doc(engine, project.id));
    const ReplacementName replacement =
        VQ_TRY(check_replacement_name(doc.state.renames, task.locale, task.name));
    const std::string& name = replacement.name;
    NameWrite extra;
    extra.subtitle = VQ_TRY(subtitle_for_name_upload(engine, doc, project.id, task.locale));
    const std::vector<std::string> locales{task.locale};
    const auto links = links_by_locale(doc, locales);
    if (!links.empty()) extra.privacy_url = links.begin()->second.privacy_url;

    const std::string progress = "Uploading the " + task.locale + " name";
    VQ_TRY(set_job_progress(ctx, 0, 1, progress));
    const auto client = VQ_TRY(apple_console_client(engine, account.keychain_ref));

    auto written = write_app_name(*client, app_id, replacement.rename.locale, name, extra);
    if (!written) {
        const ApiError error = asc_error_to_api(std::move(written).error());
        NameRename failed = replacement.rename;
        failed.note = "uploading " + curly_quoted(name) + " failed: " + error.message + "; try again";
        VQ_TRY(change_optimizer_doc(engine, project.id, [&](OptimizerDoc& latest) -> ApiStatus {
            put_rename(latest, failed);
            return {};
        }));
        publish_state_changed(engine, {project.id});
        return unexpected(error);
    }
    const bool taken = *written;
    const NameRename updated = update_name_rename(replacement.rename, name, taken);
    const ApiStatus recorded = record_name_upload(engine, project.id, updated, taken);
    if (recorded) {
        if (taken) {
            return unexpected(api_error(codes::conflict, "Another app already uses " +
                                                             curly_quoted(name) + " in " + task.locale +
                                                             ". Pick another name."));
        }
        return set_job_progress(ctx, 1, 1, progress);
    }
    if (taken) return recorded;
    const ApiError& failure = recorded.error();
    log_event(LogLevel::error, kRenameLog, "name uploaded to App Store Connect but not recorded",
              {{"project", std::to_string(project.id)},
               {"locale", task.locale},
               {"name", name},
               {"error", failure.message}});
    return unexpected(api_error(failure.code, curly_quoted(name) + " is live in App Store Connect for " +
                                                  task.locale + ", but saving it here failed: " +
                                                  failure.message));
}

}  // namespace vorlaquin::engine
