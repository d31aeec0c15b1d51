#include "jobs/tracked_phrases.hpp"

namespace vorlaquin::engine::detail {

using storage::Row;
using storage::StorageResult;

StorageResult<std::vector<std::pair<std::string, std::string>>> read_tracked_phrases(
    storage::Connection& conn, std::int64_t project_id) {
    return storage::query_list(
        conn,
        "SELECT DISTINCT t.country, t.phrase FROM keywords k "
        "JOIN terms t ON t.keyword_id = k.id "
        "JOIN project_markets m ON m.project_id = k.project_id AND m.country = t.country "
        "WHERE k.project_id = ?1 AND k.hidden = 0 ORDER BY t.country, t.phrase",
        [](const Row& row) -> StorageResult<std::pair<std::string, std::string>> {
            std::pair<std::string, std::string> pair;
            VQ_TRY(row.read(0, pair.first, pair.second));
            return pair;
        },
        project_id);
}

StorageResult<bool> has_serp_snapshot(storage::Connection& conn, Store store,
                                      std::string_view country, std::string_view phrase, Day day) {
    auto hit = VQ_TRY(storage::query_optional(
        conn,
        "SELECT 1 FROM serp_snapshots WHERE store = ?1 AND country = ?2 AND phrase = ?3 AND "
        "day = ?4",
        storage::first_column<std::int64_t>, store, country, phrase, day));
    return hit.has_value();
}

}  // namespace vorlaquin::engine::detail
