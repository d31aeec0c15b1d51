// JobTask: a job's input, one of thirty tasks, stored in the `payload` column of its `jobs` row.
//
// Wire form: one JSON object whose member "task" holds the task's snake_case tag and whose other
// members are the task's snake_case fields. The writer writes every field (an absent optional value
// as null) and lists members in ascending byte order of their names at every level, without white
// space. The reader takes members by exact name and ignores unknown ones; optional fields may be
// absent or null, defaulted ones absent; it stops at the first problem with a message such as
// "missing field `force`" or "unknown variant `nope`, expected one of ...". A JSON array is read
// positionally: the tag, then the fields in declaration order.
//
// Pure functions, safe on any thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/pricing_plan.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"
#include "vorlaquin/engine/wire/payload_records.hpp"

namespace vorlaquin::engine {

namespace tasks {

using Ids = std::vector<std::int64_t>;
using Texts = std::vector<std::string>;
using Provider = std::optional<AiProviderId>;
using PriceMap = std::map<std::string, std::map<std::string, std::int64_t>>;

#define VQ_TASK_EQ(T) friend bool operator==(const T&, const T&) = default

struct SetupProject {
    std::int64_t project_id = 0;
    bool brainstorm = false;
    Provider ai;
    VQ_TASK_EQ(SetupProject);
};
struct RefreshListing {
    std::int64_t project_id = 0;
    VQ_TASK_EQ(RefreshListing);
};
struct Brainstorm {
    std::int64_t project_id = 0;
    VQ_TASK_EQ(Brainstorm);
};
struct AddAll {
    Store store = Store::apple;
    VQ_TASK_EQ(AddAll);
};
struct Suggest {
    std::int64_t project_id = 0;
    std::optional<std::uint32_t> count;
    std::optional<std::string> hint;
    VQ_TASK_EQ(Suggest);
};
struct Localize {
    std::int64_t project_id = 0;
    std::optional<Ids> keyword_ids;
    std::optional<Texts> markets;
    bool check_after = false;
    VQ_TASK_EQ(Localize);
};
struct Check {
    std::int64_t project_id = 0;
    std::optional<Texts> markets;
    bool force = false;
    VQ_TASK_EQ(Check);
};
struct Popularity {
    std::int64_t project_id = 0;
    std::optional<Texts> markets;
    VQ_TASK_EQ(Popularity);
};
struct SearchTerms {
    std::int64_t project_id = 0;
    std::uint32_t days = 0;
    VQ_TASK_EQ(SearchTerms);
};
struct OptimizerStart {
    std::int64_t project_id = 0;
    std::string locale;
    std::optional<std::string> directions;
    Provider ai;
    VQ_TASK_EQ(OptimizerStart);
};
struct OptimizerMore {
    std::int64_t project_id = 0;
    std::uint32_t count = 0;
    std::optional<std::string> directions;
    VQ_TASK_EQ(OptimizerMore);
};
struct OptimizerLocalize {
    std::int64_t project_id = 0;
    std::optional<Texts> locales;
    std::optional<std::string> directions;
    bool remaining = false;
    LocalizeScope scope = LocalizeScope::markets;
    bool redo_edited = false;
    VQ_TASK_EQ(OptimizerLocalize);
};
struct OptimizerReview {
    std::int64_t project_id = 0;
    std::vector<ReviewPart> parts;
    VQ_TASK_EQ(OptimizerReview);
};
struct OptimizerCopy {
    std::int64_t project_id = 0;
    std::optional<std::vector<CopyField>> fields;
    std::optional<std::string> directions;
    Provider ai;
    VQ_TASK_EQ(OptimizerCopy);
};
struct Publish {
    std::int64_t project_id = 0;
    std::optional<std::string> version_string;
    std::optional<Texts> locales;
    std::optional<Texts> fields;
    // An agent's publish: the SHA-256 of what the owner approved (see publish_job.hpp).
    std::optional<std::string> approval_digest;
    VQ_TASK_EQ(Publish);
};
struct Creative {
    std::int64_t project_id = 0;
    std::optional<std::uint32_t> captions;
    std::optional<bool> event;
    std::optional<std::string> directions;
    Provider ai;
    VQ_TASK_EQ(Creative);
};
struct ScreenshotHeadings {
    std::int64_t project_id = 0;
    std::optional<std::string> slide_id;
    bool overwrite = false;
    std::optional<std::string> directions;
    Provider ai;
    VQ_TASK_EQ(ScreenshotHeadings);
};
struct ScreenshotTranslate {
    std::int64_t project_id = 0;
    std::optional<Texts> locales;
    Provider ai;
    VQ_TASK_EQ(ScreenshotTranslate);
};
struct ScreenshotUpload {
    std::int64_t project_id = 0;
    bool dry_run = false;
    std::optional<std::string> approved;
    std::optional<Texts> locales;
    VQ_TASK_EQ(ScreenshotUpload);
};
struct Audit {
    std::int64_t project_id = 0;
    AuditRunOptions options;
    VQ_TASK_EQ(Audit);
};
struct NameUpload {
    std::int64_t project_id = 0;
    std::string locale;
    std::string name;
    VQ_TASK_EQ(NameUpload);
};
struct PricingPublish {
    std::int64_t project_id = 0;
    std::optional<Texts> product_ids;
    std::optional<PricingPlan> plan;
    PriceMap expected;
    VQ_TASK_EQ(PricingPublish);
};
struct ProductPagesPublish {
    std::int64_t project_id = 0;
    Texts page_ids;
    bool dry_run = false;
    std::optional<std::string> approved;
    VQ_TASK_EQ(ProductPagesPublish);
};
struct Assistant {
    std::int64_t project_id = 0;
    std::string text;
    AssistantScope scope = AssistantScope::keywords;
    Provider ai;
    VQ_TASK_EQ(Assistant);
};
struct ReviewSync {
    std::int64_t project_id = 0;
    VQ_TASK_EQ(ReviewSync);
};
struct RivalReviews {
    std::int64_t project_id = 0;
    std::string country;
    VQ_TASK_EQ(RivalReviews);
};
struct PublicReviews {
    Store store = Store::apple;
    std::string country;
    Texts app_ids;
    std::optional<std::int64_t> against_project_id;
    VQ_TASK_EQ(PublicReviews);
};
struct AnalyticsSync {
    std::int64_t project_id = 0;
    VQ_TASK_EQ(AnalyticsSync);
};
struct ReviewDraft {
    std::int64_t project_id = 0;
    std::string review_id;
    std::optional<std::string> directions;
    Provider ai;
    VQ_TASK_EQ(ReviewDraft);
};
struct Import {
    std::string path;
    ImportFormat format = ImportFormat::csv;
    std::optional<std::int64_t> project_id;
    std::optional<Store> store;
    VQ_TASK_EQ(Import);
};

#undef VQ_TASK_EQ

}  // namespace tasks

template <class T, class Variant>
inline constexpr bool kIsJobTaskAlternative = false;
template <class T, class... Alternatives>
inline constexpr bool kIsJobTaskAlternative<T, std::variant<Alternatives...>> =
    (std::is_same_v<T, Alternatives> || ...);

// The variant index is the task's number: the dispatcher and the kind table are indexed by it.
// Copying, moving, destroying and comparing are defined once, in job_task.cpp, so the units that
// only pass a task along do not each generate them for all thirty alternatives.
struct JobTask {
    using Value =
        std::variant<tasks::SetupProject, tasks::RefreshListing, tasks::Brainstorm, tasks::AddAll,
                     tasks::Suggest, tasks::Localize, tasks::Check, tasks::Popularity,
                     tasks::SearchTerms, tasks::OptimizerStart, tasks::OptimizerMore,
                     tasks::OptimizerLocalize, tasks::OptimizerReview, tasks::OptimizerCopy,
                     tasks::Publish, tasks::Creative, tasks::ScreenshotHeadings,
                     tasks::ScreenshotTranslate, tasks::ScreenshotUpload, tasks::Audit,
                     tasks::NameUpload, tasks::PricingPublish, tasks::ProductPagesPublish,
                     tasks::Assistant, tasks::ReviewSync, tasks::RivalReviews, tasks::PublicReviews,
                     tasks::AnalyticsSync, tasks::ReviewDraft, tasks::Import>;
    Value value;

    JobTask();
    template <class Task>
    requires kIsJobTaskAlternative<Task, Value> JobTask(
        Task task)  // NOLINT(google-explicit-constructor): a task is a job task
        : value(std::in_place_type<Task>, std::move(task)) {}
    JobTask(const JobTask&);
    JobTask(JobTask&&) noexcept;
    JobTask& operator=(const JobTask&);
    JobTask& operator=(JobTask&&) noexcept;
    ~JobTask();

    std::size_t index() const { return value.index(); }
    friend bool operator==(const JobTask&, const JobTask&);
};

inline constexpr std::size_t kJobTaskCount = std::variant_size_v<JobTask::Value>;

// The thirty tags in variant order.
std::span<const std::string_view> job_task_tags();
std::string_view job_task_tag(const JobTask& task);

// The task's own project: its `project_id` (the optional one for Import); none for AddAll and
// PublicReviews.
std::optional<std::int64_t> job_task_project(const JobTask& task);

// The listing field names a publish may name: title, subtitle, keywords, whats_new, description,
// short_description, promotional_text, marketing_url, support_url, privacy_url, contact_email.
// Gives the first entry that is none of them (compared exactly), or none when all are known.
std::optional<std::string> first_unknown_listing_field(std::span<const std::string> fields);

// The stored form: compact JSON text, members in ascending byte order at every level.
std::string encode_job_task(const JobTask& task);
wire::Value job_task_value(const JobTask& task);
// Reads a payload; the error is the reader's message text.
Result<JobTask, std::string> decode_job_task(const wire::Value& payload);
// Parses the text first; a parse failure gives the parser's message.
Result<JobTask, std::string> decode_job_task_text(std::string_view payload);

}  // namespace vorlaquin::engine
