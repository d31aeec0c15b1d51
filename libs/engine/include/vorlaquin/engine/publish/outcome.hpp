// What a publish leaves behind locally once the console took the listing text: the stored copy of
// each published listing (source console) with one `publish` change-log entry and a fresh listing
// coverage, the taken-name records for the owner to resolve, and the last publish (time, version,
// report) in the optimizer document. Plus the small rules the publish job decides with: which
// locales count as published and how failed locales are reported.
//
// Each write runs in its own transaction under the engine's database lock, read from the clock
// before the lock is taken; a document change is announced after the lock is released.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/rules/listing.hpp"

namespace vorlaquin::console_apple {
struct LocalePublishOutcome;
}

namespace vorlaquin::engine {

class Engine;
class JobContext;

enum class PublishAction { created, updated, unchanged, failed };

struct PublishFieldChange {
    rules::ListingField field = rules::ListingField::title;
    std::optional<std::string> before;
    std::string after;
    friend bool operator==(const PublishFieldChange&, const PublishFieldChange&) = default;
};

// The outcome of one locale of an App Store publish.
struct PublishLocaleResult {
    std::string locale;
    PublishAction action = PublishAction::unchanged;
    std::vector<PublishFieldChange> fields;
    std::vector<std::string> notes;
    std::optional<std::string> error;
    std::optional<std::string> name_taken;
    friend bool operator==(const PublishLocaleResult&, const PublishLocaleResult&) = default;
};

PublishLocaleResult publish_locale_result(const console_apple::LocalePublishOutcome& outcome);

// {"locale","action","fields":[{"field","before","after"}],"notes","error","name_taken"} per
// result, in order.
nlohmann::json publish_locale_results_json(const std::vector<PublishLocaleResult>& results);

// A copy of every listing with at least one result of its locale (ASCII case ignored) without an
// error, in listing order.
std::vector<rules::Listing> published_listings(const std::vector<rules::Listing>& listings,
                                               const std::vector<PublishLocaleResult>& results);

// "{locale}: {error}" for every failed result, in order.
std::vector<std::string> failed_locale_texts(const std::vector<PublishLocaleResult>& results);

// Stores each listing over the stored row of its locale (a text the listing lacks keeps the stored
// one; an empty text replaces it) with source console, logs the changed fields as one `publish`
// entry with the version, all in one transaction; then recomputes the listing coverage (whose
// failures are only logged). Nothing is announced.
ApiStatus write_published_listings(Engine& engine, std::int64_t project_id,
                                   const std::vector<rules::Listing>& listings,
                                   const std::optional<std::string>& version);

// "Name taken in {n} language(s) ({locale} “{name}”, ...): the rest was uploaded; pick a name in
// Rurorad Edodev and upload it"; none for an empty list.
std::optional<std::string> taken_names_warning(const std::vector<NameRename>& renames);

// Replaces the document's `renames` (an empty list empties it), announces the project, and gives
// the running job the warning above when the list is not empty.
ApiStatus record_taken_names(Engine& engine, const JobContext& ctx, std::int64_t project_id,
                             const std::vector<NameRename>& renames);

// The document's `lastPublishedAt` (whole seconds, Z), `lastPublishedVersion` (absent without a
// version) and `lastPublish` (the report); announces the project.
ApiStatus record_last_publish(Engine& engine, std::int64_t project_id, UtcTime published_at,
                              const std::optional<std::string>& version,
                              const nlohmann::json& report);

}  // namespace vorlaquin::engine
