#include "vorlaquin/storage/serp_snapshot.hpp"

namespace vorlaquin::storage {

Status read_column(const Row& row, int index, std::vector<AppSummary>& out) {
    std::string text;
    VQ_TRY(read_column(row, index, text));
    auto apps = parse_app_summaries(text);
    if (!apps) return unexpected(row.conversion_error(index, apps.error()));
    out = std::move(*apps);
    return {};
}

StorageResult<SerpSnapshot> serp_snapshot_from_row(const Row& row, int first) {
    SerpSnapshot s;
    VQ_TRY(row.read(first, s.id, s.store, s.country, s.phrase, s.day, s.result_ids, s.top, s.volume,
                    s.difficulty, s.checked_at));
    return s;
}

}  // namespace vorlaquin::storage
