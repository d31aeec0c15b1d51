// Steps 12 to 16: audit version 2, local pricing, the keyword avoid list, change events and store
// reviews.
#include "schema/steps.hpp"

namespace vorlaquin::storage::schema {

const std::string_view v12_sql =
    R"sql(-- Audit version 2: the scale each daily total was computed on, the last audit run per project,
-- per-country AI conclusions and competitor facts, and the competitors the owner removed from the
-- audit.
-- scale is 1 for the first audit and 2 for audit version 2; existing totals get 1.
ALTER TABLE audit_scores ADD COLUMN scale INTEGER NOT NULL DEFAULT 1;

-- The last audit run per project; job_id names the job running it (no foreign key).
CREATE TABLE audit_runs (
    project_id INTEGER PRIMARY KEY REFERENCES projects(id) ON DELETE CASCADE,
    job_id INTEGER,
    options TEXT NOT NULL,
    status TEXT NOT NULL CHECK (status IN ('running', 'done', 'failed', 'stopped')),
    phase TEXT NOT NULL,
    countries TEXT NOT NULL,
    summary TEXT,
    error TEXT,
    started_at INTEGER NOT NULL,
    finished_at INTEGER
);

-- Per-country AI conclusions and competitor facts of the run started at run_started_at.
CREATE TABLE audit_countries (
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    country TEXT NOT NULL,
    run_started_at INTEGER NOT NULL,
    conclusion TEXT,
    facts TEXT,
    error TEXT,
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (project_id, country)
);

-- Competitors the owner removed from the audit.
CREATE TABLE audit_dismissed (
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    app_id TEXT NOT NULL,
    name TEXT NOT NULL,
    icon_url TEXT,
    dismissed_at INTEGER NOT NULL,
    PRIMARY KEY (project_id, app_id)
);
)sql";

const std::string_view v13_sql =
    R"sql(-- Local pricing: the owner's pricing plan, one per project (JSON: selected products, method,
-- bounds, base prices, overrides, start date), and the result of each publish (JSON report with
-- the outcome per country); only the newest runs of a project stay.
CREATE TABLE pricing_plans (
    project_id INTEGER PRIMARY KEY REFERENCES projects(id) ON DELETE CASCADE,
    plan TEXT NOT NULL,
    updated_at INTEGER NOT NULL
);

CREATE TABLE pricing_runs (
    id INTEGER PRIMARY KEY,
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    report TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE INDEX pricing_runs_project ON pricing_runs (project_id, created_at);
)sql";

const std::string_view v14_sql =
    R"sql(-- The "don't target" phrases of a project, left out of every AI step and draft.
-- IF NOT EXISTS: this step may be renumbered when branches merge, so it must do no harm on a file
-- that already has its objects.
CREATE TABLE IF NOT EXISTS keyword_avoid (
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    phrase TEXT NOT NULL COLLATE NOCASE CHECK (length(trim(phrase)) BETWEEN 1 AND 200),
    note TEXT CHECK (note IS NULL OR length(note) <= 500),
    created_at INTEGER NOT NULL,
    PRIMARY KEY (project_id, phrase)
) WITHOUT ROWID;
)sql";

const std::string_view v15_sql =
    R"sql(-- "Did it work?": changes to an app that the impact report compares before and after; kept for
-- good, unlike the jobs table, which is pruned.
-- kind: 'publish' (listing text published through the program, fields in change_event_fields),
-- 'listing' (the app's own listing text changed when it was read again, fields in
-- change_event_fields), 'version' (a new app version came out: App Store lookup, its release
-- day), 'manual' (a marker the owner added, for example new screenshots, with a label and note).
-- live_day: App Store publishes go live when their version is released; that release day, once
-- seen.
-- IF NOT EXISTS: this step may be renumbered when branches merge, so it must do no harm on a file
-- that already has its objects.
CREATE TABLE IF NOT EXISTS change_events (
    id INTEGER PRIMARY KEY,
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    kind TEXT NOT NULL CHECK (kind IN ('publish', 'listing', 'version', 'manual')),
    day TEXT NOT NULL CHECK (length(day) = 10),
    label TEXT CHECK (label IS NULL OR length(trim(label)) BETWEEN 1 AND 120),
    note TEXT CHECK (note IS NULL OR length(note) <= 1000),
    version TEXT CHECK (version IS NULL OR length(version) BETWEEN 1 AND 64),
    live_day TEXT CHECK (live_day IS NULL OR length(live_day) = 10),
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    CHECK (kind <> 'manual' OR label IS NOT NULL),
    CHECK (kind <> 'version' OR version IS NOT NULL)
);
CREATE INDEX IF NOT EXISTS change_events_project ON change_events (project_id, day);
-- One version event per project and version.
CREATE UNIQUE INDEX IF NOT EXISTS ux_change_events_version ON change_events (project_id, version)
    WHERE kind = 'version';

-- Old and new text per locale and field of a publish or listing event.
CREATE TABLE IF NOT EXISTS change_event_fields (
    event_id INTEGER NOT NULL REFERENCES change_events(id) ON DELETE CASCADE,
    locale TEXT NOT NULL,
    field TEXT NOT NULL CHECK (field IN ('title', 'subtitle', 'keywords', 'short_description',
                                         'description', 'promotional_text')),
    old_value TEXT,
    new_value TEXT,
    PRIMARY KEY (event_id, locale, field)
) WITHOUT ROWID;
)sql";

const std::string_view v16_sql =
    R"sql(-- Store reviews of the owner's apps: App Store Connect customer reviews and Google Play reviews,
-- kept for ever so the history builds up, since Google Play only returns about the last week.
-- Drafts are the owner's, AI-written or typed, and are never sent by themselves.
-- territory: lower-case ISO 3166-1 alpha-2 code (App Store), NULL on Google Play; language: the
-- reviewer language as the store reports it (Google Play), NULL on the App Store.
-- IF NOT EXISTS: this step may be renumbered when branches merge, so it must do no harm on a file
-- that already has its objects.
CREATE TABLE IF NOT EXISTS store_reviews (
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    review_id TEXT NOT NULL CHECK (length(review_id) BETWEEN 1 AND 256),
    rating INTEGER NOT NULL CHECK (rating BETWEEN 1 AND 5),
    title TEXT,
    body TEXT NOT NULL DEFAULT '',
    author TEXT,
    territory TEXT,
    language TEXT,
    app_version TEXT,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    reply_id TEXT,
    reply_body TEXT,
    reply_state TEXT,
    reply_at INTEGER,
    draft TEXT,
    draft_at INTEGER,
    draft_error TEXT,
    fetched_at INTEGER NOT NULL,
    PRIMARY KEY (project_id, review_id)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS store_reviews_by_date ON store_reviews (project_id, created_at DESC);

-- The last review sync per project; full_at is the last sync that read every page (incremental
-- syncs stop at known reviews).
CREATE TABLE IF NOT EXISTS store_review_sync (
    project_id INTEGER PRIMARY KEY REFERENCES projects(id) ON DELETE CASCADE,
    synced_at INTEGER NOT NULL,
    full_at INTEGER,
    ok INTEGER NOT NULL CHECK (ok IN (0, 1)),
    message TEXT
);
)sql";

}  // namespace vorlaquin::storage::schema
