// How a stored estimate was made: the record the rank check keeps with every volume and difficulty
// estimate, read back for one stored search, and its view in the keyword detail with the check
// whether it was computed under another formula than the current one.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/views/forms.hpp"
#include "vorlaquin/storage/estimate_inputs.hpp"

namespace vorlaquin::engine {

class Engine;

struct StoredProvenance {
    std::uint32_t metrics_version = 0;
    std::optional<std::uint32_t> bundle_version;
    storage::EstimateConfidence confidence = storage::EstimateConfidence::low;
    storage::EstimateInputs inputs;
    UtcTime computed_at;
    std::optional<std::uint64_t> scoring_fp;  // none when not recorded or unreadable

    bool operator==(const StoredProvenance&) const = default;
};

// The provenance of the search (store, country, trimmed phrase) stored on `day`; none when there is
// no such row or its record is incomplete or unreadable. One read under the database lock.
ApiResult<std::optional<StoredProvenance>> read_estimate_provenance(Engine& engine, Store store,
                                                                    std::string_view country,
                                                                    std::string_view phrase,
                                                                    Day day);

// The keyword detail's view; `current_fp` is the fingerprint of the scoring tables in use, none
// without a scoring bundle.
EstimateProvenanceView provenance_view(const StoredProvenance& stored,
                                       std::optional<std::uint64_t> current_fp);

}  // namespace vorlaquin::engine
