// The keyword services that the keyword commands share with the jobs and workflows that add or
// localize keywords: the one normal form of labels and phrases, the batch insert that respects the
// don't-target list, the don't-target list itself, and the queued localization of one keyword.
//
// Each operation takes the engine's database lock for its own steps only; a transaction is opened
// and closed inside one hold. Failures are ApiErrors, storage errors mapped by
// `storage_error_to_api`. Safe to call from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/rules/action_key.hpp"
#include "vorlaquin/storage/keywords.hpp"

namespace vorlaquin::engine {

class Engine;

// The one normal form of labels and phrases.
using rules::normalize_phrase;

struct NewKeyword {
    std::string label;  // as proposed; normalized by the insert
    storage::Section section = storage::Section::idea;
    storage::KeywordSource source = storage::KeywordSource::manual;
};

// Inserts, in one transaction, each label the project does not track yet (ignoring case); blank
// labels and AI labels that match a don't-target phrase are skipped. Gives the ids created, in
// entry order. A failing insert rolls the whole batch back.
ApiResult<std::vector<std::int64_t>> insert_keywords(Engine& engine, std::int64_t project_id,
                                                     const std::vector<NewKeyword>& keywords);

// The project's don't-target phrases, oldest first.
ApiResult<std::vector<std::string>> load_avoided_phrases(Engine& engine, std::int64_t project_id);
// The phrases whose match tokens equal those of no avoided phrase, in their order. Pure.
std::vector<std::string> drop_avoided_phrases(std::vector<std::string> phrases,
                                              const std::vector<std::string>& avoided);

// Queues the localization of one keyword into one market, with a rank check after it. Gives the
// project id; the project named by the id text must exist.
ApiResult<std::int64_t> queue_keyword_localize(Engine& engine, std::string_view project_id,
                                               std::int64_t keyword_id, std::string_view market);

}  // namespace vorlaquin::engine
