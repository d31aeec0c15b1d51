#include "vorlaquin/engine/job_task.hpp"

#include <algorithm>
#include <array>

namespace vorlaquin::engine {

using wire::field;
using namespace tasks;

namespace {

constexpr auto kReq = wire::Presence::required;

template <auto Ptr>
constexpr wire::FieldSpec req(std::string_view name) {
    return field<Ptr>(name, kReq);
}
// Optional and defaulted fields: absent keeps the struct's starting value (none or the default).
template <auto Ptr>
constexpr wire::FieldSpec opt(std::string_view name) {
    return field<Ptr>(name, wire::Presence::defaulted);
}

constexpr std::array<std::string_view, kJobTaskCount> kTags{"setup_project",
                                                            "refresh_listing",
                                                            "brainstorm",
                                                            "add_all",
                                                            "suggest",
                                                            "localize",
                                                            "check",
                                                            "popularity",
                                                            "search_terms",
                                                            "optimizer_start",
                                                            "optimizer_more",
                                                            "optimizer_localize",
                                                            "optimizer_review",
                                                            "optimizer_copy",
                                                            "publish",
                                                            "creative",
                                                            "screenshot_headings",
                                                            "screenshot_translate",
                                                            "screenshot_upload",
                                                            "audit",
                                                            "name_upload",
                                                            "pricing_publish",
                                                            "product_pages_publish",
                                                            "assistant",
                                                            "review_sync",
                                                            "rival_reviews",
                                                            "public_reviews",
                                                            "analytics_sync",
                                                            "review_draft",
                                                            "import"};

constexpr wire::FieldSpec kSetupProject[] = {req<&SetupProject::project_id>("project_id"),
                                             req<&SetupProject::brainstorm>("brainstorm"),
                                             opt<&SetupProject::ai>("ai")};
constexpr wire::FieldSpec kRefreshListing[] = {req<&RefreshListing::project_id>("project_id")};
constexpr wire::FieldSpec kBrainstorm[] = {req<&Brainstorm::project_id>("project_id")};
constexpr wire::FieldSpec kAddAll[] = {req<&AddAll::store>("store")};
constexpr wire::FieldSpec kSuggest[] = {req<&Suggest::project_id>("project_id"),
                                        opt<&Suggest::count>("count"), opt<&Suggest::hint>("hint")};
constexpr wire::FieldSpec kLocalize[] = {
    req<&Localize::project_id>("project_id"), opt<&Localize::keyword_ids>("keyword_ids"),
    opt<&Localize::markets>("markets"), req<&Localize::check_after>("check_after")};
constexpr wire::FieldSpec kCheck[] = {req<&Check::project_id>("project_id"),
                                      opt<&Check::markets>("markets"), req<&Check::force>("force")};
constexpr wire::FieldSpec kPopularity[] = {req<&Popularity::project_id>("project_id"),
                                           opt<&Popularity::markets>("markets")};
constexpr wire::FieldSpec kSearchTerms[] = {req<&SearchTerms::project_id>("project_id"),
                                            req<&SearchTerms::days>("days")};
constexpr wire::FieldSpec kOptimizerStart[] = {
    req<&OptimizerStart::project_id>("project_id"), req<&OptimizerStart::locale>("locale"),
    opt<&OptimizerStart::directions>("directions"), opt<&OptimizerStart::ai>("ai")};
constexpr wire::FieldSpec kOptimizerMore[] = {req<&OptimizerMore::project_id>("project_id"),
                                              req<&OptimizerMore::count>("count"),
                                              opt<&OptimizerMore::directions>("directions")};
constexpr wire::FieldSpec kOptimizerLocalize[] = {
    req<&OptimizerLocalize::project_id>("project_id"),
    opt<&OptimizerLocalize::locales>("locales"),
    opt<&OptimizerLocalize::directions>("directions"),
    opt<&OptimizerLocalize::remaining>("remaining"),
    opt<&OptimizerLocalize::scope>("scope"),
    opt<&OptimizerLocalize::redo_edited>("redo_edited")};
constexpr wire::FieldSpec kOptimizerReview[] = {req<&OptimizerReview::project_id>("project_id"),
                                                opt<&OptimizerReview::parts>("parts")};
constexpr wire::FieldSpec kOptimizerCopy[] = {
    req<&OptimizerCopy::project_id>("project_id"), opt<&OptimizerCopy::fields>("fields"),
    opt<&OptimizerCopy::directions>("directions"), opt<&OptimizerCopy::ai>("ai")};
constexpr wire::FieldSpec kPublish[] = {
    req<&Publish::project_id>("project_id"), opt<&Publish::version_string>("version_string"),
    opt<&Publish::locales>("locales"), opt<&Publish::fields>("fields"),
    opt<&Publish::approval_digest>("approval_digest")};
constexpr wire::FieldSpec kCreative[] = {
    req<&Creative::project_id>("project_id"), opt<&Creative::captions>("captions"),
    opt<&Creative::event>("event"), opt<&Creative::directions>("directions"),
    opt<&Creative::ai>("ai")};
constexpr wire::FieldSpec kScreenshotHeadings[] = {
    req<&ScreenshotHeadings::project_id>("project_id"),
    opt<&ScreenshotHeadings::slide_id>("slide_id"),
    req<&ScreenshotHeadings::overwrite>("overwrite"),
    opt<&ScreenshotHeadings::directions>("directions"), opt<&ScreenshotHeadings::ai>("ai")};
constexpr wire::FieldSpec kScreenshotTranslate[] = {
    req<&ScreenshotTranslate::project_id>("project_id"),
    opt<&ScreenshotTranslate::locales>("locales"), opt<&ScreenshotTranslate::ai>("ai")};
constexpr wire::FieldSpec kScreenshotUpload[] = {
    req<&ScreenshotUpload::project_id>("project_id"), opt<&ScreenshotUpload::dry_run>("dry_run"),
    opt<&ScreenshotUpload::approved>("approved"), opt<&ScreenshotUpload::locales>("locales")};
constexpr wire::FieldSpec kAudit[] = {req<&Audit::project_id>("project_id"),
                                      opt<&Audit::options>("options")};
constexpr wire::FieldSpec kNameUpload[] = {req<&NameUpload::project_id>("project_id"),
                                           req<&NameUpload::locale>("locale"),
                                           req<&NameUpload::name>("name")};
constexpr wire::FieldSpec kPricingPublish[] = {req<&PricingPublish::project_id>("project_id"),
                                               opt<&PricingPublish::product_ids>("product_ids"),
                                               opt<&PricingPublish::plan>("plan"),
                                               opt<&PricingPublish::expected>("expected")};
constexpr wire::FieldSpec kProductPagesPublish[] = {
    req<&ProductPagesPublish::project_id>("project_id"),
    req<&ProductPagesPublish::page_ids>("page_ids"), opt<&ProductPagesPublish::dry_run>("dry_run"),
    opt<&ProductPagesPublish::approved>("approved")};
constexpr wire::FieldSpec kAssistant[] = {
    req<&Assistant::project_id>("project_id"), req<&Assistant::text>("text"),
    req<&Assistant::scope>("scope"), opt<&Assistant::ai>("ai")};
constexpr wire::FieldSpec kReviewSync[] = {req<&ReviewSync::project_id>("project_id")};
constexpr wire::FieldSpec kRivalReviews[] = {req<&RivalReviews::project_id>("project_id"),
                                             req<&RivalReviews::country>("country")};
constexpr wire::FieldSpec kPublicReviews[] = {
    req<&PublicReviews::store>("store"), req<&PublicReviews::country>("country"),
    req<&PublicReviews::app_ids>("app_ids"),
    opt<&PublicReviews::against_project_id>("against_project_id")};
constexpr wire::FieldSpec kAnalyticsSync[] = {req<&AnalyticsSync::project_id>("project_id")};
constexpr wire::FieldSpec kReviewDraft[] = {
    req<&ReviewDraft::project_id>("project_id"), req<&ReviewDraft::review_id>("review_id"),
    opt<&ReviewDraft::directions>("directions"), opt<&ReviewDraft::ai>("ai")};
constexpr wire::FieldSpec kImport[] = {req<&Import::path>("path"), req<&Import::format>("format"),
                                       opt<&Import::project_id>("project_id"),
                                       opt<&Import::store>("store")};

constexpr auto kLast = wire::MemberRule::last_wins;
constexpr wire::RecordSpec kVariants[] = {
    {"JobTask::SetupProject", kSetupProject, kLast, true},
    {"JobTask::RefreshListing", kRefreshListing, kLast, true},
    {"JobTask::Brainstorm", kBrainstorm, kLast, true},
    {"JobTask::AddAll", kAddAll, kLast, true},
    {"JobTask::Suggest", kSuggest, kLast, true},
    {"JobTask::Localize", kLocalize, kLast, true},
    {"JobTask::Check", kCheck, kLast, true},
    {"JobTask::Popularity", kPopularity, kLast, true},
    {"JobTask::SearchTerms", kSearchTerms, kLast, true},
    {"JobTask::OptimizerStart", kOptimizerStart, kLast, true},
    {"JobTask::OptimizerMore", kOptimizerMore, kLast, true},
    {"JobTask::OptimizerLocalize", kOptimizerLocalize, kLast, true},
    {"JobTask::OptimizerReview", kOptimizerReview, kLast, true},
    {"JobTask::OptimizerCopy", kOptimizerCopy, kLast, true},
    {"JobTask::Publish", kPublish, kLast, true},
    {"JobTask::Creative", kCreative, kLast, true},
    {"JobTask::ScreenshotHeadings", kScreenshotHeadings, kLast, true},
    {"JobTask::ScreenshotTranslate", kScreenshotTranslate, kLast, true},
    {"JobTask::ScreenshotUpload", kScreenshotUpload, kLast, true},
    {"JobTask::Audit", kAudit, kLast, true},
    {"JobTask::NameUpload", kNameUpload, kLast, true},
    {"JobTask::PricingPublish", kPricingPublish, kLast, true},
    {"JobTask::ProductPagesPublish", kProductPagesPublish, kLast, true},
    {"JobTask::Assistant", kAssistant, kLast, true},
    {"JobTask::ReviewSync", kReviewSync, kLast, true},
    {"JobTask::RivalReviews", kRivalReviews, kLast, true},
    {"JobTask::PublicReviews", kPublicReviews, kLast, true},
    {"JobTask::AnalyticsSync", kAnalyticsSync, kLast, true},
    {"JobTask::ReviewDraft", kReviewDraft, kLast, true},
    {"JobTask::Import", kImport, kLast, true},
};
static_assert(std::size(kVariants) == kJobTaskCount);

constexpr wire::TaggedSpec kJobTask{"JobTask", "task", kTags, false, kLast};

template <std::size_t I>
wire::Status read_alternative(const wire::Reader& r, const wire::TaggedPayload& payload,
                              JobTask::Value& out) {
    if constexpr (I < kJobTaskCount) {
        if (payload.variant != I) return read_alternative<I + 1>(r, payload, out);
        std::variant_alternative_t<I, JobTask::Value> alt{};
        wire::Status st = wire::read_variant(r, payload, kVariants[I], &alt);
        if (!st) return st;
        out = std::move(alt);
        return {};
    } else {
        return {};
    }
}

// Members in ascending byte order of their names, at every level.
void sort_members(wire::Value& v) {
    if (v.is_array()) {
        for (const wire::Value& item : v.items()) sort_members(const_cast<wire::Value&>(item));
        return;
    }
    if (!v.is_object()) return;
    auto& members = v.members();
    for (auto& m : members) sort_members(m.value);
    std::stable_sort(members.begin(), members.end(),
                     [](const wire::Member& a, const wire::Member& b) { return a.key < b.key; });
}

}  // namespace

JobTask::JobTask() = default;
JobTask::JobTask(const JobTask&) = default;
JobTask::JobTask(JobTask&&) noexcept = default;
JobTask& JobTask::operator=(const JobTask&) = default;
JobTask& JobTask::operator=(JobTask&&) noexcept = default;
JobTask::~JobTask() = default;
bool operator==(const JobTask& a, const JobTask& b) {
    return a.value == b.value;
}

std::span<const std::string_view> job_task_tags() {
    return kTags;
}

std::string_view job_task_tag(const JobTask& task) {
    return kTags[task.index()];
}

std::optional<std::string> first_unknown_listing_field(std::span<const std::string> fields) {
    static constexpr std::array<std::string_view, 11> kNames = {
        "title",       "subtitle",          "keywords",         "whats_new",
        "description", "short_description", "promotional_text", "marketing_url",
        "support_url", "privacy_url",       "contact_email"};
    for (const std::string& field : fields) {
        if (std::find(kNames.begin(), kNames.end(), field) == kNames.end()) return field;
    }
    return std::nullopt;
}

std::optional<std::int64_t> job_task_project(const JobTask& task) {
    return std::visit(
        [](const auto& t) -> std::optional<std::int64_t> {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, AddAll> || std::is_same_v<T, PublicReviews>) {
                return std::nullopt;
            } else {
                return t.project_id;
            }
        },
        task.value);
}

wire::Value job_task_value(const JobTask& task) {
    const std::size_t i = task.index();
    wire::Value out = std::visit(
        [&](const auto& alt) {
            return wire::write_variant(kJobTask.tag_key, kTags[i], kVariants[i], &alt);
        },
        task.value);
    sort_members(out);
    return out;
}

std::string encode_job_task(const JobTask& task) {
    return wire::to_text(job_task_value(task));
}

Result<JobTask, std::string> decode_job_task(const wire::Value& payload) {
    const wire::Reader r(payload);
    auto tagged = wire::read_tag(r, kJobTask);
    if (!tagged) return unexpected(std::move(tagged).error().message);
    JobTask task;
    wire::Status st = read_alternative<0>(r, *tagged, task.value);
    if (!st) return unexpected(std::move(st).error().message);
    return task;
}

Result<JobTask, std::string> decode_job_task_text(std::string_view payload) {
    auto value = wire::parse_value(payload);
    if (!value) return unexpected(std::move(value).error());
    return decode_job_task(*value);
}

}  // namespace vorlaquin::engine
