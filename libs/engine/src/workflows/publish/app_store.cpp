#include <algorithm>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/console-apple/apps.hpp"
#include "vorlaquin/console-apple/publish.hpp"
#include "vorlaquin/console-apple/versions.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/optimizer/links.hpp"
#include "vorlaquin/engine/publish/app_names.hpp"
#include "vorlaquin/engine/publish/outcome.hpp"
#include "vorlaquin/engine/publish/publish_job.hpp"

namespace vorlaquin::engine {

namespace {

using nlohmann::json;
namespace asc = console_apple;

std::string_view version_action_kind(asc::VersionActionKind kind) {
    switch (kind) {
        case asc::VersionActionKind::reused: return "reused";
        case asc::VersionActionKind::created: return "created";
        case asc::VersionActionKind::renamed: return "renamed";
    }
    return "reused";
}

json version_action_json(const asc::VersionAction& action) {
    json out{{"kind", version_action_kind(action.kind)}};
    if (action.kind == asc::VersionActionKind::renamed) out["from"] = action.from;
    return out;
}

// The links each listing's locale receives, keyed by the trimmed locale as the write looks it up.
std::map<std::string, rules::ListingLinks> console_links(const OptimizerDoc& doc,
                                                         const std::vector<rules::Listing>& listings) {
    std::vector<std::string> locales;
    for (const rules::Listing& listing : listings) locales.push_back(listing.locale);
    std::map<std::string, rules::ListingLinks> out;
    for (const auto& [locale, links] : links_by_locale(doc, locales)) {
        out[std::string(trim_unicode(locale))] = rules::ListingLinks{
            links.whats_new, links.marketing_url, links.support_url, links.privacy_url, {}};
    }
    return out;
}

template <class T>
ApiResult<T> from_console(Result<T, asc::AscError> got) {
    if (!got) return unexpected(asc_error_to_api(std::move(got).error()));
    return std::move(*got);
}

}  // namespace

ApiResult<AppStorePublish> publish_to_app_store(const JobContext& ctx,
                                                const storage::ProjectRow& project,
                                                const asc::AscClient& client,
                                                const std::string& app_id,
                                                const std::string& version_string,
                                                const std::vector<rules::Listing>& listings,
                                                const OptimizerDoc& doc) {
    asc::PublishContext context;
    context.links = console_links(doc, listings);
    VQ_TRY(from_console(asc::parse_version_string(version_string)));
    const std::vector<std::string> warnings =
        VQ_TRY(from_console(asc::check_publish_listings(listings)));
    const asc::PublishVersion version =
        VQ_TRY(from_console(asc::settle_publish_version(client, app_id, version_string)));
    context.version_id = version.version.id;
    context.primary_locale = VQ_TRY(from_console(asc::get_asc_app(client, app_id))).primary_locale;
    const auto infos = VQ_TRY(from_console(asc::list_app_infos(client, app_id)));
    if (const auto info = asc::editable_app_info(infos)) {
        context.app_info_id = info->id;
        context.app_info_localizations =
            VQ_TRY(from_console(asc::list_app_info_localizations(client, info->id)));
    }
    context.version_localizations =
        VQ_TRY(from_console(asc::list_version_localizations(client, context.version_id)));

    std::vector<PublishLocaleResult> results;
    for (const rules::Listing& listing : listings) {
        results.push_back(publish_locale_result(asc::publish_locale_listing(client, context, listing)));
    }

    std::vector<NameRename> renames;
    for (const PublishLocaleResult& result : results) {
        if (!result.name_taken) continue;
        const auto listing = std::ranges::find_if(listings, [&](const rules::Listing& l) {
            return iequals_ascii(l.locale, result.locale);
        });
        if (listing == listings.end()) continue;
        if (ctx.stop_requested()) {
            NameRename stopped;
            stopped.locale = listing->locale;
            stopped.from = *result.name_taken;
            stopped.note = "another app uses the name; stopped before proposing names; type one to upload";
            renames.push_back(std::move(stopped));
            continue;
        }
        renames.push_back(propose_app_names(
            ctx, project,
            NameAlternativesRequest{listing->locale, *result.name_taken, doc.brand_terms,
                                    listing->subtitle, listing->keywords}));
    }

    std::vector<rules::Listing> to_record = listings;
    for (rules::Listing& listing : to_record) {
        const auto rename = std::ranges::find_if(renames, [&](const NameRename& r) {
            return iequals_ascii(r.locale, listing.locale);
        });
        if (rename != renames.end()) listing.title = rename->to;
    }

    const std::vector<std::string> failed = failed_locale_texts(results);
    if (!failed.empty() || ctx.stop_requested()) {
        VQ_TRY(write_published_listings(ctx.engine(), project.id,
                                        published_listings(to_record, results), version_string));
        VQ_TRY(record_taken_names(ctx.engine(), ctx, project.id, renames));
        if (ctx.stop_requested()) return unexpected(cancelled_error());
        std::string joined;
        for (const std::string& text : failed) joined += (joined.empty() ? "" : "; ") + text;
        return unexpected(api_error(codes::console_error, "Some locales failed: " + joined));
    }

    json report{{"app_id", app_id},
                {"platform", "IOS"},
                {"version_id", version.version.id},
                {"version_string", version_string},
                {"version_action", version_action_json(version.action)},
                {"locales", publish_locale_results_json(results)},
                {"warnings", warnings},
                {"submitted_for_review", false}};
    return AppStorePublish{std::move(report), std::move(to_record), std::move(renames)};
}

}  // namespace vorlaquin::engine
