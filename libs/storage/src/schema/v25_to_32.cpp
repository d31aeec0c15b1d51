// Steps 25 to 32 (29 is a code step): how sure a search result is, listing coverage, Apple's
// popularity floor, estimate provenance, superseded popularity readings, next-action state and
// public reviews.
#include "schema/steps.hpp"

namespace vorlaquin::storage::schema {

const std::string_view v25_sql = R"sql(-- How trustworthy one search result is.
-- result_count: length of the result list the store returned (Google Play lists vary between 18
-- and 30 results from call to call); NULL on rows stored before this step.
-- unsure: 1 when the rank jump the result shows was not confirmed by a second search; existing
-- rows get 0 (not flagged).
-- The board queries stay on the covering index ix_serp_snapshots_metrics; only the keyword detail
-- reads these two columns.
ALTER TABLE serp_snapshots ADD COLUMN result_count INTEGER;
ALTER TABLE serp_snapshots ADD COLUMN unsure INTEGER NOT NULL DEFAULT 0 CHECK (unsure IN (0, 1));
)sql";

const std::string_view v26_sql =
    R"sql(-- Which tracked keyword phrases the app's own listing text covers, per market: title, subtitle
-- and keyword field on the App Store, title and short description on Google Play. Worked out
-- without AI each time the listing is read or published; it never moves a keyword between
-- sections.
-- field: where the whole phrase sits (title, subtitle, keywords, short_description), 'combined'
-- when its words are spread over several fields.
-- changed_at: when covered last flipped, so that after a listing change the board can tell how
-- many keywords are now covered; NULL after the first reading, when nothing has changed.
-- IF NOT EXISTS: this step may be renumbered when branches merge, so it must do no harm on a file
-- that already has its objects.
CREATE TABLE IF NOT EXISTS listing_coverage (
    keyword_id INTEGER NOT NULL REFERENCES keywords(id) ON DELETE CASCADE,
    country TEXT NOT NULL CHECK (length(country) = 2),
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    phrase TEXT NOT NULL,
    covered INTEGER NOT NULL CHECK (covered IN (0, 1)),
    field TEXT,
    checked_at INTEGER NOT NULL,
    changed_at INTEGER,
    PRIMARY KEY (keyword_id, country)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS ix_listing_coverage_project ON listing_coverage (project_id);
)sql";

const std::string_view v27_sql =
    R"sql(-- Apple's popularity floor: Apple Ads reports only search terms above a floor of about 45 of 100.
-- A term it leaves out has real demand below that floor, which is not the same as never fetched.
-- The observed floor is read from the market's stored values, so every project's terms count,
-- whichever project fetched last.
-- IF NOT EXISTS: this step may be renumbered when branches merge, so it must do no harm on a file
-- that already has its objects.

-- The terms a source left out of its latest fetch; a later report removes them, and a later
-- omission removes the old score.
CREATE TABLE IF NOT EXISTS popularity_unreported (
    store TEXT NOT NULL CHECK (store IN ('apple', 'google')),
    country TEXT NOT NULL CHECK (length(country) = 2),
    phrase TEXT NOT NULL COLLATE NOCASE,
    source TEXT NOT NULL CHECK (source IN ('apple_ads', 'google_ads_planner', 'imported')),
    fetched_at INTEGER NOT NULL,
    PRIMARY KEY (store, country, phrase, source)
) WITHOUT ROWID;

-- The latest fetch per market and source.
CREATE TABLE IF NOT EXISTS popularity_fetches (
    store TEXT NOT NULL CHECK (store IN ('apple', 'google')),
    country TEXT NOT NULL CHECK (length(country) = 2),
    source TEXT NOT NULL CHECK (source IN ('apple_ads', 'google_ads_planner', 'imported')),
    asked INTEGER NOT NULL CHECK (asked >= 0),
    reported INTEGER NOT NULL CHECK (reported >= 0),
    fetched_at INTEGER NOT NULL,
    PRIMARY KEY (store, country, source)
) WITHOUT ROWID;
)sql";

const std::string_view v28_sql =
    R"sql(-- Where each stored estimate (volume and difficulty) came from: the version of the estimate code,
-- the version of the scoring data bundle, the confidence level, the cheap raw inputs as JSON
-- (result count, top results with details, autocomplete outcome, store density and how it was
-- obtained) and when the numbers were computed.
-- They are written together with the numbers; anything that writes numbers without them (an
-- older build, a same-day re-check before its metrics) leaves them NULL, meaning "not recorded".
-- Rows from before this step stay NULL.
ALTER TABLE serp_snapshots ADD COLUMN est_metrics_version INTEGER;
ALTER TABLE serp_snapshots ADD COLUMN est_bundle_version INTEGER;
ALTER TABLE serp_snapshots ADD COLUMN est_confidence TEXT
    CHECK (est_confidence IS NULL OR est_confidence IN ('low', 'medium', 'high'));
ALTER TABLE serp_snapshots ADD COLUMN est_inputs TEXT;
ALTER TABLE serp_snapshots ADD COLUMN est_computed_at INTEGER;
)sql";

const std::string_view v30_sql =
    R"sql(-- When Apple Ads stops reporting a term because it fell below the popularity floor, its last
-- score stays and is marked superseded with the time of the fetch that left it out, instead of
-- being deleted. Readers of current values skip superseded rows; the board shows the old score as
-- "last reported"; a later report clears the mark.
ALTER TABLE popularity ADD COLUMN superseded_at INTEGER;
)sql";

const std::string_view v31_sql =
    R"sql(-- The owner's choice on each next action and its dates. The actions themselves are recomputed
-- from local data on every read; fingerprint, made by the next-action rules' actions::identity,
-- ties a row to the same rule, app, market and subject however the numbers move. market is ''
-- when none. snapshot is an opaque JSON display copy (title, why, evidence, impact, where to go),
-- so a done or resolved action still shows after its rule stops firing.
-- IF NOT EXISTS: this step may be renumbered when branches merge, so it must do no harm on a file
-- that already has its objects.
CREATE TABLE IF NOT EXISTS action_state (
    fingerprint TEXT NOT NULL PRIMARY KEY,
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    rule TEXT NOT NULL,
    market TEXT NOT NULL DEFAULT '',
    subject TEXT NOT NULL,
    status TEXT NOT NULL CHECK (status IN ('open', 'snoozed', 'done', 'dismissed', 'resolved')),
    snoozed_until INTEGER,
    done_at INTEGER,
    fixed_at INTEGER,
    resolved_at INTEGER,
    metric_at_done TEXT,
    snapshot TEXT NOT NULL,
    first_seen INTEGER NOT NULL,
    last_seen INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS ix_action_state_project ON action_state (project_id, first_seen);
)sql";

const std::string_view v32_sql =
    R"sql(-- Public store reviews of any app, rivals and the owner's own for a like-for-like comparison,
-- read without a console login: the App Store per country, Google Play per reviewer language.
-- Keyed by app, not project, so a rival tracked by several projects is read once.
-- market: App Store, lower-case country; Google Play, reviewer language.
-- IF NOT EXISTS: this step may be renumbered when branches merge, so it must do no harm on a file
-- that already has its objects.
CREATE TABLE IF NOT EXISTS public_reviews (
    store TEXT NOT NULL CHECK (store IN ('apple', 'google')),
    app_id TEXT NOT NULL CHECK (length(app_id) BETWEEN 1 AND 256),
    market TEXT NOT NULL CHECK (length(market) BETWEEN 1 AND 16),
    review_id TEXT NOT NULL CHECK (length(review_id) BETWEEN 1 AND 256),
    rating INTEGER NOT NULL CHECK (rating BETWEEN 1 AND 5),
    title TEXT,
    body TEXT NOT NULL DEFAULT '',
    author TEXT,
    app_version TEXT,
    created_at INTEGER NOT NULL,
    fetched_at INTEGER NOT NULL,
    PRIMARY KEY (store, app_id, market, review_id)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS public_reviews_by_date
    ON public_reviews (store, app_id, market, created_at DESC);

-- The last read per app and market; a failed read keeps the rows of earlier reads.
CREATE TABLE IF NOT EXISTS public_review_fetch (
    store TEXT NOT NULL,
    app_id TEXT NOT NULL,
    market TEXT NOT NULL,
    fetched_at INTEGER NOT NULL,
    ok INTEGER NOT NULL CHECK (ok IN (0, 1)),
    message TEXT,
    PRIMARY KEY (store, app_id, market)
) WITHOUT ROWID;

-- Apps the owner picked on the review insights page, any app of the store, as the store search
-- showed them; their reviews live in public_reviews like every other app's.
CREATE TABLE IF NOT EXISTS review_apps (
    store TEXT NOT NULL CHECK (store IN ('apple', 'google')),
    app_id TEXT NOT NULL CHECK (length(app_id) BETWEEN 1 AND 256),
    name TEXT NOT NULL CHECK (length(name) BETWEEN 1 AND 256),
    developer TEXT,
    icon_url TEXT,
    added_at INTEGER NOT NULL,
    PRIMARY KEY (store, app_id)
) WITHOUT ROWID;
)sql";

}  // namespace vorlaquin::storage::schema
