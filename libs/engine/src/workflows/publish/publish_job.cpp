#include "vorlaquin/engine/publish/publish_job.hpp"

#include <openssl/evp.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/console-apple/versions.hpp"
#include "vorlaquin/console-google/listings.hpp"
#include "vorlaquin/engine/consoles/console_clients.hpp"
#include "vorlaquin/engine/consoles/credentials.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/links.hpp"
#include "vorlaquin/engine/optimizer/name_upload.hpp"
#include "vorlaquin/engine/projects/project_services.hpp"
#include "vorlaquin/engine/publish/outcome.hpp"

namespace vorlaquin::engine {

namespace {

using nlohmann::json;

bool has_anything_set(const rules::Listing& listing) {
    return std::ranges::any_of(rules::kListingFields, [&](rules::ListingField field) {
        return rules::listing_field_text(listing, field).has_value();
    });
}

std::optional<std::string> given_version(const std::optional<std::string>& version) {
    if (!version || trim_unicode(*version).empty()) return std::nullopt;
    return version;
}

// The link values that go out with a publish, by wire name.
json outgoing_links(Store store, const ListingLinks& links) {
    json out = json::object();
    const auto value = [&](std::string_view name) -> const std::optional<std::string>& {
        if (name == "whats_new") return links.whats_new;
        if (name == "marketing_url") return links.marketing_url;
        if (name == "support_url") return links.support_url;
        if (name == "privacy_url") return links.privacy_url;
        return links.contact_email;
    };
    for (const std::string& name : link_field_names(store, links)) out[name] = *value(name);
    if (!out.empty()) out["all_languages"] = links.all_languages;
    return out;
}

ApiResult<std::string> app_store_version(const console_apple::AscClient& client,
                                         const std::string& app_id,
                                         const std::optional<std::string>& given) {
    if (const auto version = given_version(given)) return *version;
    auto versions = console_apple::list_app_store_versions(client, app_id,
                                                           console_apple::AscPlatform::Ios);
    if (!versions) return unexpected(asc_error_to_api(std::move(versions).error()));
    if (const auto editable = console_apple::editable_version(*versions)) {
        return editable->version_string;
    }
    return console_apple::next_version_string(*versions);
}

json play_report(const console_google::PlayPublishOutcome& outcome) {
    json locales = json::array();
    for (const auto& locale : outcome.locales) {
        json fields = json::array();
        for (const auto& change : locale.fields) {
            fields.push_back({{"field", rules::listing_field_wire_name(change.field)},
                              {"before", change.before ? json(*change.before) : json(nullptr)},
                              {"after", change.after}});
        }
        locales.push_back({{"locale", locale.locale},
                           {"action", console_google::locale_action_name(locale.action)},
                           {"fields", std::move(fields)}});
    }
    json details = json::array();
    for (const auto& change : outcome.details) {
        details.push_back({{"field", change.field},
                           {"before", change.before ? json(*change.before) : json(nullptr)},
                           {"after", change.after}});
    }
    return json{{"package", outcome.package},   {"locales", std::move(locales)},
                {"details", std::move(details)}, {"warnings", outcome.warnings},
                {"committed", outcome.committed}, {"sent_for_review", outcome.sent_for_review}};
}

// Everything the console received, recorded: listings, last publish, taken names.
struct PublishOutcome {
    json report;
    std::vector<rules::Listing> to_record;
    std::vector<NameRename> renames;
    std::optional<std::string> version;
};

ApiStatus record_publish(const JobContext& ctx, std::int64_t project_id, const PublishOutcome& done) {
    Engine& engine = ctx.engine();
    VQ_TRY(write_published_listings(engine, project_id, done.to_record, done.version));
    VQ_TRY(record_last_publish(engine, project_id, engine.clock().now(), done.version, done.report));
    return record_taken_names(engine, ctx, project_id, done.renames);
}

}  // namespace

std::vector<rules::Listing> drop_unselected_listings(std::vector<rules::Listing> listings,
                                                     bool keep_all,
                                                     const std::vector<std::string>& keep) {
    if (keep_all) return listings;
    std::erase_if(listings, [&](const rules::Listing& listing) {
        if (has_anything_set(listing)) return false;
        return std::ranges::none_of(
            keep, [&](const std::string& locale) { return iequals_ascii(locale, listing.locale); });
    });
    return listings;
}

std::optional<console_google::AppDetails> play_contact_details(const ListingLinks& links) {
    if (!links.publish || (!links.marketing_url && !links.contact_email)) return std::nullopt;
    console_google::AppDetails details;
    details.contact_website = links.marketing_url;
    details.contact_email = links.contact_email;
    return details;
}

ApiResult<PublishPlan> plan_publish(const OptimizerDoc& doc, Store store,
                                    const PublishSelection& selection) {
    PublishPlan plan;
    plan.links = filter_publish_links(selection, doc.state.links);
    plan.listings = filter_publish_listings(selection, VQ_TRY(chosen_option_listings(doc)));
    if (!selection.locales && !selection.fields) return plan;

    OptimizerDoc narrowed;
    narrowed.state.links = plan.links;
    narrowed.state.main_locale = doc.state.main_locale;
    std::vector<std::string> locales;
    for (const rules::Listing& listing : plan.listings) locales.push_back(listing.locale);
    std::vector<std::string> keep;
    for (const auto& entry : links_by_locale(narrowed, locales)) keep.push_back(entry.first);
    const bool keep_all = store == Store::google && play_contact_details(plan.links).has_value();
    plan.listings = drop_unselected_listings(std::move(plan.listings), keep_all, keep);
    if (plan.listings.empty()) {
        return unexpected(api_error(codes::invalid_input, kNothingSelectedMessage));
    }
    return plan;
}

json publish_approval_content(Store store, const PublishPlan& plan,
                              const std::optional<std::string>& version_string) {
    json listings = json::array();
    for (const rules::Listing& listing : plan.listings) {
        json entry{{"locale", listing.locale}};
        for (const rules::ListingField field : rules::kListingFields) {
            if (const auto& text = rules::listing_field_text(listing, field)) {
                entry[std::string(rules::listing_field_wire_name(field))] = *text;
            }
        }
        listings.push_back(std::move(entry));
    }
    const auto version = given_version(version_string);
    return json{{"store", store == Store::apple ? "apple" : "google"},
                {"version", version ? json(std::string(trim_unicode(*version))) : json(nullptr)},
                {"listings", std::move(listings)},
                {"links", outgoing_links(store, plan.links)}};
}

std::string publish_approval_digest(const json& content) {
    const std::string text = content.dump();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0x0F];
    }
    return out;
}

std::string publish_approval_summary(const storage::ProjectRow& project, const json& content) {
    std::string out = "Publish the listing of " + project.name + " to " +
                      (project.store == Store::apple ? "App Store Connect" : "Google Play");
    if (project.store_app_id) out += " (" + *project.store_app_id + ")";
    out += content["version"].is_string()
               ? "\nversion " + content["version"].get<std::string>()
               : std::string(project.store == Store::apple ? "\nversion: the editable or next one"
                                                           : "");
    for (const json& listing : content["listings"]) {
        const std::string locale = listing["locale"].get<std::string>();
        bool any = false;
        for (const rules::ListingField field : rules::kListingFields) {
            const std::string name(rules::listing_field_wire_name(field));
            if (!listing.contains(name)) continue;
            out += "\n" + locale + " " + name + ": " + listing[name].get<std::string>();
            any = true;
        }
        if (!any) out += "\n" + locale + ": links only";
    }
    for (const auto& [name, value] : content["links"].items()) {
        out += "\n" + name + ": " + (value.is_string() ? value.get<std::string>() : value.dump());
    }
    return out;
}

ApiStatus run_publish(const JobContext& ctx, const tasks::Publish& task) {
    Engine& engine = ctx.engine();
    const storage::ProjectRow project = VQ_TRY(load_project(engine, task.project_id));
    const storage::ConsoleAccountRow account = VQ_TRY(project_console_account(engine, project));
    const std::string app_id = VQ_TRY(require_store_app_id(project));
    OptimizerDoc doc = VQ_TRY(load_optimizer_doc(engine, project.id));
    const PublishSelection selection{task.locales, task.fields};
    PublishPlan plan = VQ_TRY(plan_publish(doc, project.store, selection));
    if (task.approval_digest &&
        *task.approval_digest != publish_approval_digest(publish_approval_content(
                                     project.store, plan, task.version_string))) {
        return unexpected(api_error(codes::conflict, kApprovalChangedMessage));
    }
    doc.state.links = plan.links;
    VQ_TRY(set_job_progress(ctx, 0, 2, "Publishing"));

    PublishOutcome done;
    if (project.store == Store::apple) {
        const auto client = VQ_TRY(apple_console_client(engine, account.keychain_ref));
        const std::string version = VQ_TRY(app_store_version(*client, app_id, task.version_string));
        AppStorePublish published = VQ_TRY(
            publish_to_app_store(ctx, project, *client, app_id, version, plan.listings, doc));
        done = {std::move(published.report), std::move(published.to_record),
                std::move(published.renames), version};
    } else {
        const PlayAccountClient play = VQ_TRY(google_console_client(engine, account.keychain_ref));
        auto published = console_google::publish_play_listings(
            *play.client, app_id, plan.listings, play_contact_details(plan.links), false);
        if (!published) return unexpected(play_error_to_api(std::move(published).error()));
        done = {play_report(*published), plan.listings, {}, std::nullopt};
    }

    VQ_TRY(set_job_progress(ctx, 1, 2, "Saving"));
    VQ_TRY(record_publish(ctx, project.id, done));
    // Everything went out and was recorded: a stop arriving now changes nothing.
    std::optional<std::string> message;
    if (!job_warning(ctx)) message = "Saving";
    auto finished = set_job_progress(ctx, 2, 2, std::move(message));
    if (!finished && finished.error().code == codes::cancelled) return {};
    return finished;
}

}  // namespace vorlaquin::engine
