#include "vorlaquin/console-google/edits.hpp"

#include "decode.hpp"
#include "vorlaquin/base/log.hpp"

namespace vorlaquin::console_google {

namespace {

using K = PlayError::Kind;
using netkit::HttpMethod;

constexpr std::string_view kEditsTarget = "console_google::edits";

bool is_edit_id(std::string_view id) {
    if (id.empty()) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

PlayError unexpected_answer(std::string message) {
    return PlayError::of(K::Unexpected, std::move(message));
}

// The four details members with their record fields, in wire order.
struct DetailMember {
    const char* name;
    std::optional<std::string> AppDetails::*field;
};
constexpr DetailMember kDetailMembers[] = {
    {"defaultLanguage", &AppDetails::default_language},
    {"contactWebsite", &AppDetails::contact_website},
    {"contactEmail", &AppDetails::contact_email},
    {"contactPhone", &AppDetails::contact_phone},
};

}  // namespace

Json play_listing_to_json(const PlayListing& listing) {
    Json out = Json::object();
    out["language"] = listing.language;
    if (listing.title) out["title"] = *listing.title;
    if (listing.short_description) out["shortDescription"] = *listing.short_description;
    if (listing.full_description) out["fullDescription"] = *listing.full_description;
    if (listing.video) out["video"] = *listing.video;
    return out;
}

Result<PlayListing, std::string> play_listing_from_json(const Json& value) {
    VQ_TRY(detail::expect_record(value, "PlayListing"));
    PlayListing listing;
    listing.language = VQ_TRY(detail::required_text(value, "language"));
    listing.title = VQ_TRY(detail::optional_text(value, "title"));
    listing.short_description = VQ_TRY(detail::optional_text(value, "shortDescription"));
    listing.full_description = VQ_TRY(detail::optional_text(value, "fullDescription"));
    listing.video = VQ_TRY(detail::optional_text(value, "video"));
    return listing;
}

Json app_details_to_json(const AppDetails& details) {
    Json out = Json::object();
    for (const auto& member : kDetailMembers) {
        if (const auto& value = details.*member.field) out[member.name] = *value;
    }
    return out;
}

Result<AppDetails, std::string> app_details_from_json(const Json& value) {
    VQ_TRY(detail::expect_record(value, "AppDetails"));
    AppDetails details;
    for (const auto& member : kDetailMembers) {
        details.*member.field = VQ_TRY(detail::optional_text(value, member.name));
    }
    return details;
}

Result<PlayEdit, PlayError> open_play_edit(const PlayClient& client, std::string_view package) {
    std::string name = VQ_TRY(checked_package_name(package));
    PlayEdit edit;
    edit.lock_owner_ = client.edit_locks->lock_for(name);
    edit.guard_ = std::unique_lock(*edit.lock_owner_);
    const Json empty = Json::object();
    // Any failure below drops `edit`, and with it the lock.
    Json answer = VQ_TRY(
        send_play_request(client, HttpMethod::Post, "applications/" + name + "/edits", {}, &empty));
    if (auto record = detail::expect_record(answer, "EditResource"); !record) {
        return unexpected(unexpected_answer(record.error()));
    }
    auto id = detail::required_text(answer, "id");
    if (!id) return unexpected(unexpected_answer(id.error()));
    if (auto expiry = detail::optional_text(answer, "expiryTimeSeconds"); !expiry) {
        return unexpected(unexpected_answer(expiry.error()));
    }
    if (!is_edit_id(*id)) return unexpected(unexpected_answer("edit id missing or malformed"));
    edit.package_ = std::move(name);
    edit.id_ = std::move(*id);
    edit.client_ = &client;
    return edit;
}

Result<Json, PlayError> play_edit_request(const PlayEdit& edit, HttpMethod method,
                                          std::string_view suffix, const QueryPairs& query,
                                          const Json* body) {
    const std::string path =
        "applications/" + edit.package() + "/edits/" + edit.id() + std::string(suffix);
    return send_play_request(edit.client(), method, path, query, body);
}

Result<std::vector<PlayListing>, PlayError> list_edit_listings(const PlayEdit& edit) {
    Json answer = VQ_TRY(play_edit_request(edit, HttpMethod::Get, "/listings", {}, nullptr));
    if (auto record = detail::expect_record(answer, "ListingsResponse"); !record) {
        return unexpected(unexpected_answer(record.error()));
    }
    std::vector<PlayListing> listings;
    auto it = answer.find("listings");
    if (it == answer.end() || it->is_null()) return listings;
    if (!it->is_array()) {
        return unexpected(
            unexpected_answer("invalid type: " + detail::json_kind(*it) + ", expected a sequence"));
    }
    for (const Json& element : *it) {
        auto listing = play_listing_from_json(element);
        if (!listing) return unexpected(unexpected_answer(listing.error()));
        listings.push_back(std::move(*listing));
    }
    return listings;
}

Result<AppDetails, PlayError> get_edit_details(const PlayEdit& edit) {
    Json answer = VQ_TRY(play_edit_request(edit, HttpMethod::Get, "/details", {}, nullptr));
    auto details = app_details_from_json(answer);
    if (!details) return unexpected(unexpected_answer(details.error()));
    return std::move(*details);
}

Result<void, PlayError> validate_play_edit(const PlayEdit& edit) {
    VQ_TRY(play_edit_request(edit, HttpMethod::Post, ":validate", {}, nullptr));
    return {};
}

Result<bool, PlayError> commit_play_edit(const PlayEdit& edit, bool changes_not_sent_for_review) {
    auto first = play_edit_request(
        edit, HttpMethod::Post, ":commit",
        {{"changesNotSentForReview", changes_not_sent_for_review ? "true" : "false"}}, nullptr);
    if (first) return !changes_not_sent_for_review;
    const PlayError& error = first.error();
    if (error.kind != K::Api || error.status != 400 ||
        error.message.find("sent for review automatically") == std::string::npos) {
        return unexpected(first.error());
    }
    log_event(LogLevel::info, kEditsTarget,
              "Play sends this app's changes for review automatically", {{"edit_id", edit.id()}});
    VQ_TRY(play_edit_request(edit, HttpMethod::Post, ":commit", {}, nullptr));
    return true;
}

bool delete_play_edit(PlayEdit edit) {
    auto answer =
        send_play_request(edit.client(), HttpMethod::Delete,
                          "applications/" + edit.package() + "/edits/" + edit.id(), {}, nullptr);
    const std::string id = edit.id();
    { PlayEdit released = std::move(edit); }
    if (!answer) {
        log_event(LogLevel::warn, kEditsTarget,
                  "failed to delete Play edit; it will expire on its own",
                  {{"edit_id", id}, {"error", display_play_error(answer.error())}});
        return false;
    }
    return true;
}

DetailsDiff diff_app_details(const AppDetails& current, const AppDetails& requested) {
    DetailsDiff diff;
    for (const auto& member : kDetailMembers) {
        const auto& want = requested.*member.field;
        const auto& have = current.*member.field;
        if (!want || *want == have.value_or("")) continue;
        diff.changes.push_back(DetailChange{member.name, *want, have});
        diff.patch.*member.field = *want;
    }
    return diff;
}

std::string_view play_image_type_wire_name(PlayImageType type) {
    switch (type) {
        case PlayImageType::phone_screenshots:
            return "phoneScreenshots";
        case PlayImageType::seven_inch_screenshots:
            return "sevenInchScreenshots";
        case PlayImageType::ten_inch_screenshots:
            return "tenInchScreenshots";
        case PlayImageType::feature_graphic:
            return "featureGraphic";
    }
    return "";
}

std::vector<ImageSetOutcome> mark_not_committed(std::vector<ImageSetOutcome> outcomes,
                                                std::string_view failed_step) {
    for (auto& outcome : outcomes) {
        if (!outcome.error) {
            outcome.error =
                "not committed: " + std::string(failed_step) + " failed, so no images were changed";
        }
    }
    return outcomes;
}

std::vector<std::string> image_failure_lines(const std::vector<ImageSetOutcome>& outcomes) {
    std::vector<std::string> lines;
    for (const auto& outcome : outcomes) {
        if (!outcome.error) continue;
        lines.push_back(outcome.locale + " " +
                        std::string(play_image_type_wire_name(outcome.image_type)) + ": " +
                        *outcome.error);
    }
    return lines;
}

}  // namespace vorlaquin::console_google
