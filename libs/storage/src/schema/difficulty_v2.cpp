// Steps 9 and 10: every stored SERP difficulty recomputed with the rules' current estimate. The
// stored snapshot is handed to the rules as a borrowed result page; the market's stored density
// for that day scales the result (1.0 when none was measured).
#include <map>
#include <tuple>
#include <vector>

#include "schema/steps.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/rules/estimates.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"
#include "vorlaquin/rules/text_fold.hpp"
#include "vorlaquin/storage/serp_snapshot.hpp"

namespace vorlaquin::storage::schema {
namespace {

constexpr std::string_view log_target = "storage::schema::difficulty_v2";

constexpr std::string_view densities_sql =
    "SELECT store, country, day, density FROM market_density WHERE density IS NOT NULL";
constexpr std::string_view snapshots_sql =
    "SELECT id, store, country, phrase, day, result_ids, top, volume, difficulty, checked_at\n"
    "FROM serp_snapshots WHERE difficulty IS NOT NULL";
constexpr std::string_view update_sql = "UPDATE serp_snapshots SET difficulty = ?2 WHERE id = ?1";

// (store, country, day) exactly as stored.
using DensityKey = std::tuple<std::string, std::string, std::string>;

StorageResult<std::map<DensityKey, double>> read_densities(Connection& conn) {
    std::map<DensityKey, double> out;
    auto st = VQ_TRY(conn.prepare(densities_sql));
    while (VQ_TRY(st.step())) {
        DensityKey key;
        double density = 0;
        VQ_TRY(st.row().read(0, std::get<0>(key), std::get<1>(key), std::get<2>(key), density));
        out.emplace(std::move(key), density);
    }
    return out;
}

std::optional<std::uint8_t> estimate(const SerpSnapshot& snapshot, double density) {
    const rules::SerpPage page{
        .phrase = snapshot.phrase, .result_ids = snapshot.result_ids, .results = snapshot.top};
    return rules::estimate_difficulty(page, snapshot.store == Store::google, {}, density)
        .difficulty;
}

}  // namespace

Status difficulty_v2(Connection& conn) {
    // The estimate ignores generic words only once they are installed; the start-up normally has
    // done that, and a migration must not score with a different word set than live checks.
    if (!rules::generic_set()) (void)rules::load_bundled_scoring_tables();

    const auto densities = VQ_TRY(read_densities(conn));
    std::vector<std::pair<std::int64_t, std::optional<std::uint8_t>>> updates;
    {
        auto st = VQ_TRY(conn.prepare(snapshots_sql));
        while (VQ_TRY(st.step())) {
            const Row row = st.row();
            std::int64_t id = 0;
            DensityKey key;
            VQ_TRY(row.read(0, id));
            VQ_TRY(row.read(1, std::get<0>(key), std::get<1>(key)));
            VQ_TRY(row.read(4, std::get<2>(key)));

            auto snapshot = serp_snapshot_from_row(row, 0);
            if (!snapshot) {
                log_event(LogLevel::warn, log_target,
                          "stored SERP unreadable; difficulty reset to unknown",
                          {{"id", std::to_string(id)}, {"error", snapshot.error().message()}});
                updates.emplace_back(id, std::nullopt);
                continue;
            }
            const auto found = densities.find(key);
            const double density = found == densities.end() ? 1.0 : found->second;
            updates.emplace_back(id, estimate(*snapshot, density));
        }
    }
    for (const auto& [id, difficulty] : updates) {
        VQ_TRY(execute_cached(conn, update_sql, id, difficulty));
    }
    log_event(LogLevel::info, log_target, "recomputed SERP difficulty on the current scale",
              {{"rows", std::to_string(updates.size())}});
    return {};
}

}  // namespace vorlaquin::storage::schema
