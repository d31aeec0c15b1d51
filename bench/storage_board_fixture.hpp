// A synthetic board database for the storage benchmarks: one App Store project with `keywords`
// keywords tracked in `markets` markets (up to 10) and `days` days of snapshots per term, each
// with a ten-app result list (the project's own app at rank 4) and a top list of `top_apps` apps
// (ten make about 3 KB, so the metric columns sit behind overflow pages as they do in real rows).
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/storage/db.hpp"

namespace vorlaquin::bench {

struct BoardShape {
    int keywords = 0;
    int markets = 10;
    int days = 0;
    // Apps in each stored top list (about 300 bytes each).
    int top_apps = 10;
    std::string_view first_day = "2024-01-01";

    Day last_day() const { return *parse_day(first_day) + std::chrono::days{days - 1}; }
};

// `full`, or a small board for the quick run of the test suite (VQ_BENCH_SMOKE set), which only
// checks that the benchmark still builds and runs.
inline BoardShape bench_shape(BoardShape full) {
    if (std::getenv("VQ_BENCH_SMOKE") == nullptr) return full;
    return BoardShape{.keywords = 10,
                      .markets = 2,
                      .days = 40,
                      .top_apps = full.top_apps,
                      .first_day = full.first_day};
}

// Keeps the migration events out of the benchmark output.
class QuietLog final : public LogSink {
  public:
    bool enabled(LogLevel, std::string_view) const override { return false; }
    void write(const LogEvent&) override {}
};

inline constexpr std::string_view board_fill_sql = R"sql(
INSERT INTO projects (id, store, store_app_id, kind, name, main_country, created_at, updated_at)
VALUES (1, 'apple', 'me', 'mine', 'Bench', 'us', 0, 0);
WITH m(country, position) AS (VALUES ('us', 0), ('gb', 1), ('de', 2), ('fr', 3), ('it', 4),
    ('es', 5), ('jp', 6), ('br', 7), ('ca', 8), ('au', 9))
INSERT INTO project_markets (project_id, country, position)
SELECT 1, country, position FROM m WHERE position < ?markets;
WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < ?keywords)
INSERT INTO keywords (id, project_id, label, source, section, created_at, updated_at)
SELECT k, 1, 'phrase ' || k, 'manual', 'listing', 0, 0 FROM n;
-- The snapshots go in before the terms, so the board-version triggers find no term to raise.
CREATE TEMP TABLE fill_terms AS
SELECT row_number() OVER (ORDER BY k.id, m.position) AS id, k.id AS keyword_id, m.country,
       k.label AS phrase
FROM keywords k, project_markets m;
WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d WHERE n < ?days - 1),
app(a) AS (SELECT '{"store":"apple","id":"000000000","name":"Some App Name","subtitle":"' ||
    printf('%.200c', 'x') || '","developer":"Dev","icon_url":"https://example.com/icon.png",' ||
    '"store_url":"https://example.com/app","genre":"Photo","rating_count":1234,"rating":4.5,' ||
    '"installs":null}'),
tops(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM tops WHERE n < ?top_apps)
INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, volume, difficulty,
                            checked_at)
SELECT 'apple', t.country, t.phrase, date(?first_day, '+' || d.n || ' days'),
       '["a1","a2","a3","me","a5","a6","a7","a8","a9","a10"]',
       '[' || (SELECT group_concat(a, ',') FROM app, tops) || ']',
       (t.id + d.n) % 101, (t.id * 7 + d.n) % 101, d.n
FROM fill_terms t, d;
INSERT INTO terms (id, keyword_id, country, phrase, source, created_at, updated_at)
SELECT id, keyword_id, country, phrase, 'verbatim', 0, 0 FROM fill_terms;
DROP TABLE fill_terms;
)sql";

// One Apple Ads reading per term, and every tenth phrase reported missing by another source.
inline constexpr std::string_view board_popularity_sql = R"sql(
INSERT INTO popularity (store, country, phrase, source, score, raw, fetched_at)
SELECT 'apple', t.country, t.phrase, 'apple_ads', t.id % 101, t.id % 101, 1 FROM terms t;
INSERT INTO popularity_unreported (store, country, phrase, source, fetched_at)
SELECT 'apple', t.country, upper(t.phrase), 'google_ads_planner', 2 FROM terms t
WHERE t.keyword_id % 10 = 0;
)sql";

inline std::string board_fill_for(const BoardShape& shape) {
    std::string sql(board_fill_sql);
    auto replace = [&](std::string_view key, const std::string& value) {
        for (std::size_t at; (at = sql.find(key)) != std::string::npos;) {
            sql.replace(at, key.size(), value);
        }
    };
    replace("?keywords", std::to_string(shape.keywords));
    replace("?markets", std::to_string(shape.markets));
    replace("?days", std::to_string(shape.days));
    replace("?top_apps", std::to_string(shape.top_apps));
    replace("?first_day", "'" + std::string(shape.first_day) + "'");
    return sql;
}

// The database file in its own temporary folder, removed with the object.
class BoardBenchDb {
  public:
    BoardBenchDb(const BoardBenchDb&) = delete;
    BoardBenchDb& operator=(const BoardBenchDb&) = delete;

    // `extra_sql` runs after the fill, in the same transaction.
    BoardBenchDb(std::string_view name, const BoardShape& shape, std::string_view extra_sql = {}) {
        namespace fs = std::filesystem;
        dir_ = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        const auto path = dir_ / "vorlaquin.db";
        auto opened = storage::Connection::open(path).and_then([&](storage::Connection conn) {
            return storage::open_and_migrate(std::move(conn), path);
        });
        if (!opened) fail(opened.error().message());
        handle_.emplace(std::move(*opened));
        const auto started = std::chrono::steady_clock::now();
        const auto filled = [&] {
            auto writer = *handle_->writer->lock();
            // Checkpointed as the weekly maintenance leaves a file, so the reads see the file
            // itself rather than a write-ahead log the size of the fill.
            return writer->execute_batch("BEGIN;" + board_fill_for(shape) + std::string(extra_sql) +
                                         "COMMIT; ANALYZE; PRAGMA wal_checkpoint(TRUNCATE);");
        }();
        if (!filled) fail(filled.error().message());
        fill_seconds_ =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    ~BoardBenchDb() {
        handle_.reset();
        std::filesystem::remove_all(dir_);
    }

    const storage::DbHandle& handle() const { return *handle_; }
    // How long filling the file took, analysis included.
    double fill_seconds() const { return fill_seconds_; }

  private:
    [[noreturn]] void fail(const std::string& message) {
        handle_.reset();
        std::filesystem::remove_all(dir_);
        throw std::runtime_error(message);
    }

    std::filesystem::path dir_;
    std::optional<storage::DbHandle> handle_;
    double fill_seconds_ = 0;
};

}  // namespace vorlaquin::bench
