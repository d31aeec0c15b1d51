#include "vorlaquin/engine/queries/publish_preview.hpp"

#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/consoles/listing_read.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/publish_listings.hpp"
#include "vorlaquin/engine/projects/app_context.hpp"
#include "vorlaquin/engine/projects/project_services.hpp"
#include "vorlaquin/storage/listings.hpp"

namespace vorlaquin::engine {

ApiResult<PublishPreview> publish_preview(Engine& engine, std::string_view project_id) {
    if (engine.data_bundle) (void)current_audit_tables(*engine.data_bundle);
    const storage::ProjectRow project = VQ_TRY(resolve_project(engine, project_id));
    const OptimizerDoc doc = VQ_TRY(load_optimizer_doc(engine, project.id));
    const std::vector<rules::Listing> to_publish = VQ_TRY(chosen_option_listings(doc));

    PublishPreview preview;
    preview.store = project.store;
    std::vector<rules::Listing> live;
    auto console = VQ_TRY(read_console_listing(engine, project));
    if (console) {
        preview.source = PublishPreviewSource::console;
        live = std::move(*console);
    } else {
        preview.source = PublishPreviewSource::store;
        const auto stored = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
            return storage::read_project_listings(conn, project.id);
        }));
        for (const auto& listing : stored) live.push_back(clone_listing(listing));
    }

    preview.changes = listing_changes_preview(live, to_publish);
    if (preview.source == PublishPreviewSource::store) {
        // The stored listings hold only the locales read from the public page, so a locale
        // missing there may well be live.
        for (auto& row : preview.changes.rows) row.is_new = false;
    }
    preview.read_at = engine.clock().now();
    return preview;
}

void write_publish_preview(FieldSink& sink, const PublishPreview& preview) {
    sink.begin_object();
    sink.key("store");
    sink.text(store_wire_name(preview.store));
    sink.key("source");
    sink.text(preview.source == PublishPreviewSource::console ? "console" : "store");
    sink.key("readAt");
    sink.text(format_rfc3339_seconds(preview.read_at));
    write_listing_changes(sink, preview.changes);
    sink.end_object();
}

}  // namespace vorlaquin::engine
