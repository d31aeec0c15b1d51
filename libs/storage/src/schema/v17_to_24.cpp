// Steps 17 to 24: search-term reports, store autocomplete, the AI call log, project pairs, Play
// traffic with the analytics back-fill, the snapshot metrics index, hand-added audit competitors
// and custom product pages.
#include "schema/steps.hpp"

namespace vorlaquin::storage::schema {

const std::string_view v17_sql =
    R"sql(-- Apple Ads search-terms reports for the owner's own app, cached per period of 7, 30 or 90 days
-- so that the view opens without calling Apple. fetched_at is the last successful fetch (NULL
-- until one succeeds), checked_at the last attempt; warning is set when the last fetch succeeded
-- only in part (the campaigns that failed).
-- IF NOT EXISTS: this step may be renumbered when branches merge, so it must do no harm on a file
-- that already has its objects.
CREATE TABLE IF NOT EXISTS search_term_reports (
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    days INTEGER NOT NULL CHECK (days IN (7, 30, 90)),
    start_day TEXT,
    end_day TEXT,
    campaigns INTEGER NOT NULL DEFAULT 0 CHECK (campaigns >= 0),
    fetched_at INTEGER,
    checked_at INTEGER NOT NULL,
    error TEXT,
    warning TEXT,
    PRIMARY KEY (project_id, days)
) WITHOUT ROWID;

-- One row per country and search term, summed over the app's campaigns; the empty term holds the
-- country's low-volume total that Apple hides for privacy. A report's rows go with it.
CREATE TABLE IF NOT EXISTS search_term_stats (
    project_id INTEGER NOT NULL,
    days INTEGER NOT NULL,
    country TEXT NOT NULL CHECK (length(country) = 2),
    term TEXT NOT NULL CHECK (length(term) <= 200),
    keyword TEXT,
    match_type TEXT,
    source TEXT,
    keywords INTEGER NOT NULL DEFAULT 1 CHECK (keywords >= 0),
    impressions INTEGER NOT NULL CHECK (impressions >= 0),
    taps INTEGER NOT NULL CHECK (taps >= 0),
    installs INTEGER NOT NULL CHECK (installs >= 0),
    PRIMARY KEY (project_id, days, country, term),
    FOREIGN KEY (project_id, days) REFERENCES search_term_reports(project_id, days)
        ON DELETE CASCADE
) WITHOUT ROWID;
)sql";

const std::string_view v18_sql =
    R"sql(-- Store autocomplete (App Store search hints, Google Play search suggestions) as a demand signal
-- blended into the estimated volume by the scoring rules' metrics::autocomplete.
-- IF NOT EXISTS: this step may be renumbered when branches merge, so it must do no harm on a file
-- that already has its objects.

-- The latest suggestion list per typed prefix, shared by every phrase that starts with it; hints
-- is a JSON array of the suggested searches in the store's order.
CREATE TABLE IF NOT EXISTS autocomplete_lists (
    store TEXT NOT NULL CHECK (store IN ('apple', 'google')),
    country TEXT NOT NULL,
    prefix TEXT NOT NULL CHECK (length(prefix) BETWEEN 1 AND 200),
    day TEXT NOT NULL,
    hints TEXT NOT NULL,
    PRIMARY KEY (store, country, prefix)
) WITHOUT ROWID;

-- The latest signal per phrase. It stays when a later lookup fails, so that the volume does not
-- flip between blended and SERP-only from one day to the next.
CREATE TABLE IF NOT EXISTS autocomplete_signals (
    store TEXT NOT NULL CHECK (store IN ('apple', 'google')),
    country TEXT NOT NULL,
    phrase TEXT NOT NULL CHECK (length(phrase) BETWEEN 1 AND 200),
    day TEXT NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('suggested', 'extended', 'unsuggested')),
    prefix_chars INTEGER CHECK (prefix_chars IS NULL OR prefix_chars >= 1),
    position INTEGER CHECK (position IS NULL OR position >= 1),
    PRIMARY KEY (store, country, phrase)
) WITHOUT ROWID;
)sql";

const std::string_view v19_sql =
    R"sql(-- The AI call log: one row per request sent to an AI provider, shown under Settings › AI › Call
-- log. Prompts are never stored. answer and error_detail are filled only while the owner keeps
-- full text for debugging, redacted and capped, and are cleared when that switch goes off.
-- No foreign keys: rows outlive deleted projects and purged jobs until retention drops them.
-- error_kind is NULL when answered, else the error kind (out_of_usage, timeout, ...).
-- IF NOT EXISTS: this step may be renumbered when branches merge, so it must do no harm on a file
-- that already has its objects.
CREATE TABLE IF NOT EXISTS ai_calls (
    id INTEGER PRIMARY KEY,
    started_at INTEGER NOT NULL,
    duration_ms INTEGER NOT NULL CHECK (duration_ms >= 0),
    provider TEXT NOT NULL CHECK (length(provider) BETWEEN 1 AND 40),
    model TEXT CHECK (model IS NULL OR length(model) <= 200),
    task TEXT CHECK (task IS NULL OR length(task) <= 100),
    project_id INTEGER,
    job_id INTEGER,
    error_kind TEXT CHECK (error_kind IS NULL OR length(error_kind) <= 40),
    error_message TEXT CHECK (error_message IS NULL OR length(error_message) <= 1000),
    error_detail TEXT,
    input_tokens INTEGER CHECK (input_tokens IS NULL OR input_tokens >= 0),
    output_tokens INTEGER CHECK (output_tokens IS NULL OR output_tokens >= 0),
    answer TEXT
);
CREATE INDEX IF NOT EXISTS ai_calls_started ON ai_calls (started_at);
)sql";

const std::string_view v20_sql =
    R"sql(-- The App Store and Google Play versions of one app, shown as one row. A grouping only: each
-- project keeps its own keywords and markets. One pair per project; deleting either project
-- removes the pair.
-- IF NOT EXISTS: this step may be renumbered when branches merge, so it must do no harm on a file
-- that already has its objects.
CREATE TABLE IF NOT EXISTS project_pairs (
    apple_id INTEGER PRIMARY KEY REFERENCES projects(id) ON DELETE CASCADE,
    google_id INTEGER NOT NULL UNIQUE REFERENCES projects(id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL
);

-- Suggested links the owner turned down; never suggested again.
CREATE TABLE IF NOT EXISTS project_pair_dismissed (
    apple_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    google_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (apple_id, google_id)
) WITHOUT ROWID;
)sql";

const std::string_view v21_sql =
    R"sql(-- Google Play store-listing traffic by source and by Play search term, from the Play Console's
-- monthly "_traffic_source.csv" export, which has no country split; and the App Store Connect
-- one-time history back-fill per project.
-- IF NOT EXISTS: this step may be renumbered when branches merge, so it must do no harm on a file
-- that already has its objects.

-- One row per project, day and traffic source: search, browse, web_referrer, app_referrer, other.
CREATE TABLE IF NOT EXISTS play_traffic (
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    day TEXT NOT NULL CHECK (length(day) = 10),
    source TEXT NOT NULL CHECK (length(source) BETWEEN 1 AND 32),
    visitors INTEGER NOT NULL DEFAULT 0 CHECK (visitors >= 0),
    acquisitions INTEGER NOT NULL DEFAULT 0 CHECK (acquisitions >= 0),
    PRIMARY KEY (project_id, day, source)
) WITHOUT ROWID;

-- Named Google Play search terms per day. Play's low-volume "Other" bucket is not stored here and
-- stays in the search source's total.
CREATE TABLE IF NOT EXISTS play_search_terms (
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    day TEXT NOT NULL CHECK (length(day) = 10),
    term TEXT NOT NULL CHECK (length(term) BETWEEN 1 AND 200),
    visitors INTEGER NOT NULL DEFAULT 0 CHECK (visitors >= 0),
    acquisitions INTEGER NOT NULL DEFAULT 0 CHECK (acquisitions >= 0),
    PRIMARY KEY (project_id, day, term)
) WITHOUT ROWID;

-- The App Store Connect ONE_TIME_SNAPSHOT back-fill. cutoff_day is fixed at the first ingest:
-- snapshot rows before it are added, ONGOING rows before it are dropped, so no day is counted
-- twice. seen is a JSON array of the snapshot instances already added.
CREATE TABLE IF NOT EXISTS store_analytics_backfill (
    project_id INTEGER PRIMARY KEY REFERENCES projects(id) ON DELETE CASCADE,
    state TEXT NOT NULL,
    request_id TEXT,
    cutoff_day TEXT CHECK (cutoff_day IS NULL OR length(cutoff_day) = 10),
    seen TEXT NOT NULL DEFAULT '[]',
    message TEXT,
    requested_at INTEGER NOT NULL,
    checked_at INTEGER NOT NULL
);
)sql";

const std::string_view v22_sql =
    R"sql(-- Rank history reads (board, dashboard, app overview, cache fingerprints) take a snapshot's day,
-- volume, difficulty and check time from this covering index instead of the table row: in the row
-- these columns sit after the large top column, and reading them there walks every overflow page
-- of the row. Ranks still read result_ids, which comes before top in the row.
-- IF NOT EXISTS: this step may be renumbered when branches merge, so it must do no harm on a file
-- that already has its objects.
CREATE INDEX IF NOT EXISTS ix_serp_snapshots_metrics
    ON serp_snapshots (store, country, phrase, day, volume, difficulty, checked_at);
)sql";

const std::string_view v23_sql =
    R"sql(-- Competitors the owner added to the audit by hand, so that apps outside the top 10 of the
-- checked phrases still show in its competitor table. app is the app summary JSON the engine
-- stored.
-- IF NOT EXISTS: this step may be renumbered when branches merge, so it must do no harm on a file
-- that already has its objects.
CREATE TABLE IF NOT EXISTS audit_manual_competitors (
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    app_id TEXT NOT NULL,
    app TEXT NOT NULL,
    added_at INTEGER NOT NULL,
    PRIMARY KEY (project_id, app_id)
) WITHOUT ROWID;
)sql";

const std::string_view v24_sql =
    R"sql(-- App Store custom product pages: the owner's local drafts, one row per project. state is JSON:
-- pages, keywords, promotional text, screenshot slots, the last read of App Store Connect and the
-- last publish report.
CREATE TABLE product_pages (
    project_id INTEGER PRIMARY KEY REFERENCES projects(id) ON DELETE CASCADE,
    state TEXT NOT NULL,
    updated_at INTEGER NOT NULL
);
)sql";

}  // namespace vorlaquin::storage::schema
