#include "vorlaquin/engine/projects/listing_refresh.hpp"

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/consoles/listing_read.hpp"
#include "vorlaquin/engine/coverage/listing_coverage.hpp"
#include "vorlaquin/engine/consoles/workflow_calls.hpp"
#include "vorlaquin/engine/events.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/projects/listing_changes.hpp"
#include "vorlaquin/engine/stores/markets.hpp"
#include "vorlaquin/engine/stores/store_clients.hpp"
#include "vorlaquin/netkit/store_link.hpp"
#include "vorlaquin/storage/listings.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::string_view kRefreshTarget = "engine::workflows::projects";

constexpr rules::ListingField kAllListingFields[] = {
    rules::ListingField::title,       rules::ListingField::subtitle,
    rules::ListingField::keywords,    rules::ListingField::short_description,
    rules::ListingField::description, rules::ListingField::promotional_text};

rules::Listing listing_of(const storage::StoredListing& s) {
    return rules::Listing{s.locale,        s.title,       s.subtitle,        s.keywords,
                          s.short_description, s.description, s.promotional_text};
}

storage::ListingCopy copy_of(const rules::Listing& l) {
    return storage::ListingCopy{l.locale,          l.title,       l.subtitle,        l.keywords,
                                l.short_description, l.description, l.promotional_text};
}

storage::Status add_listing_event(storage::Connection& conn, const storage::ProjectRow& project,
                                  std::vector<storage::ChangeFieldRow> fields, Day today,
                                  UtcTime at) {
    if (fields.empty() || project.kind == storage::ProjectKind::brainstorm) return {};
    storage::NewChangeEvent event;
    event.kind = storage::ChangeKind::listing;
    event.day = today;
    event.fields = std::move(fields);
    VQ_TRY(storage::insert_change_event(conn, project.id, event, at));
    return {};
}

ApiStatus console_write(Engine& engine, const storage::ProjectRow& project,
                        const std::vector<rules::Listing>& listings, Day today, UtcTime at,
                        const ListingRefreshHooks& hooks) {
    VQ_TRY(with_db_transaction(engine, [&](storage::Connection& conn) -> storage::Status {
        std::vector<storage::ChangeFieldRow> changes;
        for (const auto& listing : listings) {
            if (trim_unicode(listing.locale).empty()) {
                return unexpected(
                    storage::StorageError::invalid_input("listing locale must not be empty"));
            }
            const auto stored = VQ_TRY(storage::read_listing(conn, project.id, listing.locale));
            if (stored && project.store == Store::google &&
                stored->source == storage::ListingSource::console) {
                auto found = hooks.field_changes(listing_of(*stored), listing, std::nullopt);
                changes.insert(changes.end(), found.begin(), found.end());
            }
            VQ_TRY(storage::upsert_listing(conn, project.id, copy_of(listing),
                                           storage::ListingSource::console, at));
        }
        return add_listing_event(conn, project, std::move(changes), today, at);
    }));
    hooks.refresh_coverage(engine, project);
    return {};
}

ApiStatus public_write(Engine& engine, const storage::ProjectRow& project,
                       const rules::Listing& listing, Day today, UtcTime at,
                       const ListingRefreshHooks& hooks) {
    const auto stored = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::read_listing(conn, project.id, listing.locale);
    }));
    std::vector<storage::ChangeFieldRow> changes;
    if (stored && stored->source == storage::ListingSource::public_page) {
        std::vector<rules::ListingField> shown;
        for (const auto field : kAllListingFields) {
            const auto& text = rules::listing_field_text(listing, field);
            if (text && !text->empty()) shown.push_back(field);
        }
        changes = hooks.field_changes(listing_of(*stored), listing, shown);
    }
    VQ_TRY(with_db_transaction(engine, [&](storage::Connection& conn) -> storage::Status {
        VQ_TRY(storage::upsert_listing(conn, project.id, copy_of(listing),
                                       storage::ListingSource::public_page, at));
        return add_listing_event(conn, project, std::move(changes), today, at);
    }));
    std::optional<rules::Listing> before;
    if (stored) before = listing_of(*stored);
    VQ_TRY(log_listing_changes(engine, project, before, listing));
    hooks.refresh_coverage(engine, project);
    return {};
}

std::optional<std::string> allowed_link(const std::optional<std::string>& link) {
    if (!link) return std::nullopt;
    return netkit::safe_store_link(*link);
}

template <class T>
storage::Edit<T> edit_of(const std::optional<T>& value) {
    return value ? storage::Edit<T>::set(*value) : storage::Edit<T>::clear();
}

}  // namespace

ListingRefreshHooks default_listing_refresh_hooks() {
    ListingRefreshHooks hooks;
    hooks.field_changes = [](const rules::Listing&, const rules::Listing& after,
                             const std::optional<std::vector<rules::ListingField>>&) {
        log_event(LogLevel::debug, kRefreshTarget, "listing_field_changes is not available yet",
                  {{"locale", after.locale}});
        return std::vector<storage::ChangeFieldRow>{};
    };
    hooks.refresh_coverage = refresh_listing_coverage;
    return hooks;
}

ApiStatus refresh_project_listing(Engine& engine, const storage::ProjectRow& project) {
    static const ListingRefreshHooks hooks = default_listing_refresh_hooks();
    return refresh_project_listing(engine, project, hooks);
}

ApiStatus refresh_project_listing(Engine& engine, const storage::ProjectRow& project,
                                  const ListingRefreshHooks& hooks) {
    if (!project.store_app_id) return {};
    const std::string& app_id = *project.store_app_id;
    const UtcTime at = engine.clock().now();

    auto lookup = fetch_app_details(engine.store_clients, project.store, app_id,
                                    project.main_country);
    if (!lookup) {
        log_event(LogLevel::info, kRefreshTarget, "app lookup failed",
                  {{"error", lookup.error().message}});
    } else {
        storage::ProjectPatch patch;
        patch.name = lookup->name;
        patch.developer = edit_of(lookup->developer);
        patch.icon_url = edit_of(allowed_link(lookup->icon_url));
        patch.store_url = edit_of(allowed_link(lookup->store_url));
        patch.genre = edit_of(lookup->genre);
        VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
            return storage::update_project_row(conn, project.id, patch, at);
        }));
    }
    const Day today = utc_day(engine.clock().now());

    if (project.kind == storage::ProjectKind::mine) {
        const auto console = VQ_TRY(read_console_listing(engine, project));
        if (console) return console_write(engine, project, *console, today, at, hooks);
    }

    auto page = fetch_public_listing(engine, project.store, project.main_country, app_id);
    if (page) return public_write(engine, project, *page, today, at, hooks);
    if (!lookup) return unexpected(page.error());
    log_event(LogLevel::warn, kRefreshTarget, "public listing unreadable, using lookup",
              {{"error", page.error().message}, {"project", std::to_string(project.id)}});
    const auto stored = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::read_project_listings(conn, project.id);
    }));
    if (!stored.empty()) return {};
    const rules::MarketInfo* market = VQ_TRY(require_market(project.store, project.main_country));
    rules::Listing first;
    first.locale = market_listing_language(*market);
    first.title = lookup->name;
    first.subtitle = lookup->subtitle;
    return public_write(engine, project, first, today, at, hooks);
}

ApiStatus run_refresh_listing(const JobContext& ctx, std::int64_t project_id) {
    Engine& engine = ctx.engine();
    auto read_project = [&] {
        return with_db(engine, [&](storage::Connection& conn) {
            return storage::read_project(conn, project_id);
        });
    };
    const storage::ProjectRow project = VQ_TRY(read_project());
    VQ_TRY(set_job_progress(ctx, 0, 1, std::string("Reading the store listing")));
    if (project.kind == storage::ProjectKind::mine) VQ_TRY(sync_project_console(engine, project));
    const storage::ProjectRow fresh = VQ_TRY(read_project());
    VQ_TRY(refresh_project_listing(engine, fresh));
    VQ_TRY(set_job_progress(ctx, 1, 1));
    engine.send_event(StateChanged{std::vector<std::int64_t>{project_id}});
    return {};
}

}  // namespace vorlaquin::engine
