// The `publish_preview` query: what publishing the listing chosen in the optimizer would change,
// locale by locale, against the listing that is live now. The live texts come from the developer
// console when the project has one that can be read, else from the listings last stored from the
// public store page. Reads only.
//
// The database lock is taken for one read at a time (project, optimizer document, stored
// listings) and never held while the console is read.
#pragma once

#include <string>
#include <string_view>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/optimizer/publish_preview.hpp"
#include "vorlaquin/engine/views/field_sink.hpp"

namespace vorlaquin::engine {

class Engine;

enum class PublishPreviewSource { console, store };

struct PublishPreview {
    Store store = Store::apple;
    PublishPreviewSource source = PublishPreviewSource::store;
    UtcTime read_at;
    ListingChanges changes;  // with the store source no row is new
};

// Failures: the project id's and the project's errors, "choose an option first" (before anything
// is asked of the console), the optimizer document's and the stored listings' storage errors, and
// a console read's `ApiError` unchanged. A console that cannot serve is not an error: the stored
// listings are used.
ApiResult<PublishPreview> publish_preview(Engine& engine, std::string_view project_id);

// {store, source, readAt, rows, unchanged}.
void write_publish_preview(FieldSink& sink, const PublishPreview& preview);

}  // namespace vorlaquin::engine
