// The `publish` job: the optimizer's chosen listing and its ready locale drafts, narrowed to the
// command's locales and fields, written to App Store Connect (into the version the job settles) or
// to Google Play (one committed edit, never sent for review by the job), then recorded locally:
// the stored listings, the change log, the coverage, the taken names and the last publish.
//
// An agent's publish goes out only as the owner approved it: the approval carries a digest of the
// selected texts, links and version, and the job stops before any console call when what it would
// publish now differs.
//
// The job holds the database lock only for single reads and transactions, never across a console
// or AI call; every recording reads the optimizer document again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/job_task.hpp"
#include "vorlaquin/engine/optimizer/publish_listings.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::console_apple {
class AscClient;
}
namespace vorlaquin::console_google {
struct AppDetails;
}

namespace vorlaquin::engine {

class JobContext;

inline constexpr std::string_view kNothingSelectedMessage = "nothing is selected to publish";
inline constexpr std::string_view kApprovalChangedMessage =
    "The listing changed after it was approved; nothing was published. Ask again to publish the "
    "current texts.";

// What a publish would send: the listings after the selection and the links after `fields`.
struct PublishPlan {
    std::vector<rules::Listing> listings;
    ListingLinks links;
};

// The listings in order without those that have nothing set, unless `keep_all` or their locale is
// one of `keep` (ASCII case ignored).
std::vector<rules::Listing> drop_unselected_listings(std::vector<rules::Listing> listings,
                                                     bool keep_all,
                                                     const std::vector<std::string>& keep);

// The Play app details a publish sends: the marketing link as contact website and the contact
// e-mail; none when the links' `publish` is off or both are absent.
std::optional<console_google::AppDetails> play_contact_details(const ListingLinks& links);

// The document's links narrowed to `fields`, the chosen option's listings narrowed to the
// selection, and (only when the selection names locales or fields) the listings with nothing set
// dropped unless their locale receives links (or, on Google Play, contact details go out);
// `invalid_input` "choose an option first" or "nothing is selected to publish".
ApiResult<PublishPlan> plan_publish(const OptimizerDoc& doc, Store store,
                                    const PublishSelection& selection);

// Exactly what the owner approves, as canonical JSON: the store, the version string as given
// (trimmed; null when blank), every listing's locale and set texts, and the links that go out.
nlohmann::json publish_approval_content(Store store, const PublishPlan& plan,
                                        const std::optional<std::string>& version_string);
// The SHA-256 of the content's compact text, in lower-case hex.
std::string publish_approval_digest(const nlohmann::json& content);
// The lines the owner reads in the confirmation: one per locale with its texts, the links, the
// version.
std::string publish_approval_summary(const storage::ProjectRow& project, const nlohmann::json& content);

// What the App Store path gives the job when every locale went out.
struct AppStorePublish {
    nlohmann::json report;
    std::vector<rules::Listing> to_record;
    std::vector<NameRename> renames;
};

// Checks the listings, settles the version, writes every locale, proposes names for the taken
// ones. A failed locale or a stop after the writes records what was written and ends the job
// ("Some locales failed: {locale}: {error}; ..." or `cancelled`).
ApiResult<AppStorePublish> publish_to_app_store(const JobContext& ctx,
                                                const storage::ProjectRow& project,
                                                const console_apple::AscClient& client,
                                                const std::string& app_id,
                                                const std::string& version_string,
                                                const std::vector<rules::Listing>& listings,
                                                const OptimizerDoc& doc);

// The job body.
ApiStatus run_publish(const JobContext& ctx, const tasks::Publish& task);

}  // namespace vorlaquin::engine

#include "vorlaquin/engine/commands/handler.hpp"
#include "vorlaquin/engine/wire/optimizer_commands.hpp"

namespace vorlaquin::engine {

class Engine;

// `optimizer.publish`: checks the project, its console account and the field names; an agent's
// command first shows the owner what would go out and waits for the approval, which the queued
// `publish` job carries as a digest. Queues the job (several may be queued) and announces the
// project.
HandlerResult run_optimizer_publish(Engine& engine, const OptimizerPublish& command,
                                    CommandOrigin origin);

}  // namespace vorlaquin::engine
