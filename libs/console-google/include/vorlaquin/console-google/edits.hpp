// Play edits: Google Play takes changes to an app's store presence only inside an edit, which
// the client opens for one package, reads and changes, has Play validate and commits, or deletes.
//
// A PlayEdit holds its package's edit lock (one per package and client) for its whole life, so
// reads, publishes and uploads of one app through one account run one after another; a second
// open of the same package blocks its thread until the first handle is released. The lock is not
// re-entrant: a thread holding an edit of a package must not open another of the same package.
// Dropping a handle releases the lock without touching Play (Play lets such an edit expire).
//
// The order every caller keeps: check input, open, read or change, then validate and commit, or
// delete; after a failure once the edit is open, delete it and report EditFailed.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/console-google/client.hpp"
#include "vorlaquin/console-google/error.hpp"

namespace vorlaquin::console_google {

// One store listing as the Android Publisher API sends and receives it.
struct PlayListing {
    std::string language;
    std::optional<std::string> title;
    std::optional<std::string> short_description;  // shortDescription
    std::optional<std::string> full_description;   // fullDescription
    std::optional<std::string> video;              // read, never sent
    friend bool operator==(const PlayListing&, const PlayListing&) = default;
};

// The app-level details; only present members are written.
struct AppDetails {
    std::optional<std::string> default_language;  // defaultLanguage
    std::optional<std::string> contact_website;   // contactWebsite
    std::optional<std::string> contact_email;     // contactEmail
    std::optional<std::string> contact_phone;     // contactPhone
    friend bool operator==(const AppDetails&, const AppDetails&) = default;
};

struct DetailChange {
    std::string field;  // the member name, e.g. "contactEmail"
    std::string after;
    std::optional<std::string> before;
    friend bool operator==(const DetailChange&, const DetailChange&) = default;
};

// Wire forms; decoding failures name what was expected, in the JSON reader's words.
nlohmann::json play_listing_to_json(const PlayListing& listing);
Result<PlayListing, std::string> play_listing_from_json(const nlohmann::json& value);
nlohmann::json app_details_to_json(const AppDetails& details);
Result<AppDetails, std::string> app_details_from_json(const nlohmann::json& value);

class PlayEdit {
  public:
    PlayEdit(PlayEdit&&) = default;
    PlayEdit& operator=(PlayEdit&&) = delete;

    const std::string& package() const { return package_; }
    const std::string& id() const { return id_; }
    const PlayClient& client() const { return *client_; }

  private:
    friend Result<PlayEdit, PlayError> open_play_edit(const PlayClient&, std::string_view);
    PlayEdit() = default;

    std::string package_;
    std::string id_;
    const PlayClient* client_ = nullptr;
    std::shared_ptr<std::mutex> lock_owner_;  // declared before the guard: outlives it
    std::unique_lock<std::mutex> guard_;
};

// Trims and checks the package name (InvalidInput "invalid package name '{}'", no lock taken),
// waits for the package's lock, creates the edit. A failed create releases the lock.
Result<PlayEdit, PlayError> open_play_edit(const PlayClient& client, std::string_view package);

// `method` on "applications/{package}/edits/{id}" + `suffix` (":commit", "/listings", ...).
Result<nlohmann::json, PlayError> play_edit_request(const PlayEdit& edit, netkit::HttpMethod method,
                                                    std::string_view suffix,
                                                    const QueryPairs& query,
                                                    const nlohmann::json* body);

Result<std::vector<PlayListing>, PlayError> list_edit_listings(const PlayEdit& edit);
Result<AppDetails, PlayError> get_edit_details(const PlayEdit& edit);
Result<void, PlayError> validate_play_edit(const PlayEdit& edit);
// Commits with changesNotSentForReview; gives whether the changes went to review. An app whose
// changes Play sends for review automatically (400 "sent for review automatically") is committed
// once more without the query, and then they did.
Result<bool, PlayError> commit_play_edit(const PlayEdit& edit, bool changes_not_sent_for_review);
// Deletes the edit and releases the lock, whatever the answer; a failure is logged at warn level
// and gives false.
bool delete_play_edit(PlayEdit edit);

struct DetailsDiff {
    std::vector<DetailChange>
        changes;       // defaultLanguage, contactWebsite, contactEmail, contactPhone
    AppDetails patch;  // the changed members only
};
// A requested member that is present and differs byte for byte from the current one (absent
// compares as empty) is a change; absent requested members never clear anything.
DetailsDiff diff_app_details(const AppDetails& current, const AppDetails& requested);

enum class PlayImageType {
    phone_screenshots,
    seven_inch_screenshots,
    ten_inch_screenshots,
    feature_graphic
};
// "phoneScreenshots", "sevenInchScreenshots", "tenInchScreenshots", "featureGraphic".
std::string_view play_image_type_wire_name(PlayImageType type);

// The outcome of one image set of an upload carried by an edit (the fields the edit rules read).
struct ImageSetOutcome {
    std::string locale;
    PlayImageType image_type = PlayImageType::phone_screenshots;
    std::optional<std::string> error;
    bool committed = false;
    bool unchanged = false;
};

// Every outcome without an error gets "not committed: {failed_step} failed, so no images were
// changed"; the others keep theirs.
std::vector<ImageSetOutcome> mark_not_committed(std::vector<ImageSetOutcome> outcomes,
                                                std::string_view failed_step);
// "{locale} {type}: {error}" for each outcome with an error, in order.
std::vector<std::string> image_failure_lines(const std::vector<ImageSetOutcome>& outcomes);

}  // namespace vorlaquin::console_google
