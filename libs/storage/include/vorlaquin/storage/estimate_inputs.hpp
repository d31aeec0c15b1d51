// The records behind the JSON documents of a stored search: the app summaries the store returned
// (`top`) and the raw inputs of the day's volume and difficulty estimate (`est_inputs`), with their
// exact compact JSON forms. Readers accept keys in any order and ignore unknown keys; a document
// that breaks the rules fails with the JSON reader's message. No estimate is computed here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/app_summary.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

// One app as a store shows it in a result list or a lookup (the shared record).
using AppSummary = vorlaquin::AppSummary;

enum class AutocompleteKind { suggested, extended, unsuggested, missing, off };

// The store's autocomplete outcome for the phrase; `prefix_chars` and `position` belong to
// `suggested` only (zero otherwise).
struct AutocompleteInput {
    AutocompleteKind kind = AutocompleteKind::off;
    std::uint32_t prefix_chars = 0;
    std::uint32_t position = 0;

    bool operator==(const AutocompleteInput&) const = default;
};

enum class DensityOrigin { native, measured, carried, default_ };

struct DensityInput {
    double value = 1.0;  // writers give a finite value: a stored null is unreadable
    DensityOrigin source = DensityOrigin::default_;

    bool operator==(const DensityInput&) const = default;
};

struct EstimateInputs {
    std::uint32_t result_count = 0;
    std::uint32_t top_considered = 0;
    std::uint32_t with_details = 0;
    AutocompleteInput autocomplete;
    DensityInput density;

    bool operator==(const EstimateInputs&) const = default;
};

enum class EstimateConfidence { low, medium, high };

// Stored beside a snapshot's volume and difficulty (est_* columns).
struct EstimateProvenance {
    std::uint32_t metrics_version = 0;
    std::optional<std::uint32_t> bundle_version;
    EstimateConfidence confidence = EstimateConfidence::low;
    EstimateInputs inputs;
    std::optional<std::uint64_t> scoring_fp;

    bool operator==(const EstimateProvenance&) const = default;
};

// nlohmann hooks (from_json throws nlohmann's exceptions; the parse_* functions catch them).
void app_summary_to_json(nlohmann::json& j, const AppSummary& app);
void app_summary_from_json(const nlohmann::json& j, AppSummary& app);
void to_json(nlohmann::json& j, const EstimateInputs& inputs);
void from_json(const nlohmann::json& j, EstimateInputs& inputs);

std::string estimate_inputs_to_json(const EstimateInputs& inputs);
// A repeated key anywhere in the document makes it unreadable.
Result<EstimateInputs, std::string> parse_estimate_inputs(std::string_view text);
// The `top` column: all eleven keys per app; an empty list is "[]".
std::string app_summaries_to_json(const std::vector<AppSummary>& apps);
Result<std::vector<AppSummary>, std::string> parse_app_summaries(std::string_view text);
Result<AppSummary, std::string> parse_app_summary(std::string_view text);

// Exact, case-sensitive "low" / "medium" / "high"; anything else gives none.
std::optional<EstimateConfidence> parse_confidence(std::string_view text);
std::string_view confidence_text(EstimateConfidence confidence);
// 16 lower-case hexadecimal digits, zero-padded.
std::string scoring_fp_text(std::uint64_t fingerprint);

}  // namespace vorlaquin::storage
