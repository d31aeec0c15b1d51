// Replacing an App Store name that App Store Connect refused because another app uses it: the
// check of the owner's replacement, and the `name_upload` job that writes it for that one language
// and records the outcome in the optimizer document (the taken-name record, the locale's name with
// an undo step), the stored listing and the change log.
//
// The job holds the database lock only inside single reads and transactions, never while App Store
// Connect is called; each recording reads the document again, so edits made meanwhile survive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/job_task.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class Engine;
class JobContext;

inline constexpr std::size_t kAppNameMaxChars = 30;

struct ReplacementName {
    NameRename rename;  // a copy of the language's record
    std::string name;   // trimmed
};

// The record of `locale` (ASCII case ignored) and the trimmed name; `invalid_input` "no taken name
// to replace in {locale}", "the name is empty" or "the name is over 30 characters".
ApiResult<ReplacementName> check_replacement_name(const std::vector<NameRename>& renames,
                                                  std::string_view locale, std::string_view name);

// The project's App Store app id; `invalid_input` "this project has no app to publish to".
ApiResult<std::string> require_store_app_id(const storage::ProjectRow& project);

// The subtitle sent with a new name for a localization App Store Connect does not have yet: the
// one of the listing to publish in that locale, else the stored listing's.
ApiResult<std::optional<std::string>> subtitle_for_name_upload(Engine& engine,
                                                               const OptimizerDoc& doc,
                                                               std::int64_t project_id,
                                                               std::string_view locale);

// The record after an upload App Store Connect accepted (`taken` false) or refused as taken.
NameRename update_name_rename(NameRename rename, const std::string& name, bool taken);

// Writes the record back (and, when accepted, the locale's name with the undo step "Name
// uploaded"), announces the project, then for an accepted name updates the stored listing of the
// locale and logs the title change.
ApiStatus record_name_upload(Engine& engine, std::int64_t project_id, const NameRename& rename,
                             bool taken);

// The job body.
ApiStatus run_name_upload(JobContext& ctx, const tasks::NameUpload& task);

}  // namespace vorlaquin::engine
