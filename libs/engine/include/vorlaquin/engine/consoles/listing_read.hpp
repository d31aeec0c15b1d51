// The listing texts an app carries right now, per locale.
//
// For the owner's own apps the developer console is read first: the editable version's texts in
// every locale (App Store Connect), or the store listings of a fresh Play edit (Google Play). When
// the console cannot serve, `read_console_listing` gives nothing and the caller reads the public
// store page of one market with `fetch_public_listing` (which other apps use directly).
//
// Nothing is stored. A Play read opens one edit under the client's per-package lock and deletes it
// before returning. Both calls block the calling worker thread; the App Store Connect calls run one
// after another. Safe to call from any thread.
#pragma once

#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/rules/listing.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class Engine;

// The project's listings from its console, one per locale (Play: in the order of the response;
// App Store Connect: the app info and version localizations joined by locale, sorted). Nothing
// when the project has no store app id or no console account (silently), when a console call
// fails (logged at info level as "console listing read failed; using public listing") or when the
// console knows no locale. A console client that cannot be built (a missing secret) is the error.
ApiResult<std::optional<std::vector<rules::Listing>>> read_console_listing(
    Engine& engine, const storage::ProjectRow& project);

// The app's listing on its public store page in the market of (store, country), in the market's
// listing language (App Store: market_listing_language) or search language (Google Play: title,
// short description and description of the details record). An unknown market is
// `invalid_input` "unknown market \"{country}\""; store failures are mapped as the store searches
// map them.
ApiResult<rules::Listing> fetch_public_listing(Engine& engine, Store store,
                                               std::string_view country,
                                               std::string_view app_id,
                                               std::stop_token stop = {});

}  // namespace vorlaquin::engine
