// Other app names for a language whose name App Store Connect refused because another app uses
// it: one AI run inside the publish job, giving the taken-name record the owner later resolves
// with a name upload. Nothing is uploaded here.
//
// Blocks the job thread for the AI call (one slot of the AI pool); never fails: a failed call
// becomes the record's note.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class JobContext;

struct NameAlternativesRequest {
    std::string locale;
    std::string taken_name;
    std::vector<std::string> brand_terms;
    std::optional<std::string> subtitle;
    std::optional<std::string> keyword_field;
    std::size_t limit = 30;
    std::size_t count = 3;
};

// The names of an answer {"names": [...]} (other members ignored) or [[...]].
Result<std::vector<std::string>, std::string> decode_names_answer(const nlohmann::json& value);

// The record {locale, from: the taken name, to: none, tried: [], proposals, note}: the names as
// answered with "another app uses the name; pick a name to upload"; none with "another app uses
// the name and the AI found no other that fits; type one to upload"; a failed preparation or call
// with "another app uses the name; no names proposed ({why}); type one to upload". A repaired
// answer that cannot be used keeps the first one, problems and all.
NameRename propose_app_names(const JobContext& ctx, const storage::ProjectRow& project,
                             const NameAlternativesRequest& request);

}  // namespace vorlaquin::engine
