// Steps 2 to 8: market density, store analytics and creative drafts, the app cache, rivals' listing
// changes, audit totals, rating history and the screenshot designer. Plain CREATE statements: each
// step expects exactly the schema of the version before it.
#include "schema/steps.hpp"

namespace vorlaquin::storage::schema {

const std::string_view v2_sql =
    R"sql(-- Store density per market and UTC day: the ratio of the local store's signal to the US
-- store's, used by the difficulty estimate. density is NULL when no calibration against the US
-- store was possible that day (the default density was used instead).
CREATE TABLE market_density (
    store TEXT NOT NULL CHECK (store IN ('apple', 'google')),
    country TEXT NOT NULL CHECK (length(country) = 2),
    day TEXT NOT NULL CHECK (length(day) = 10),
    density REAL CHECK (density IS NULL OR (density > 0 AND density <= 1)),
    shared_apps INTEGER NOT NULL DEFAULT 0 CHECK (shared_apps >= 0),
    computed_at INTEGER NOT NULL,
    PRIMARY KEY (store, country, day)
);
)sql";

const std::string_view v3_sql =
    R"sql(-- Store analytics cache from the App Store Connect analytics reports and the Play Console
-- exports: one row per project, day, traffic source and country. source is a traffic source id
-- (search, browse, web_referrer, app_referrer, other, all); country is a lower-case two-letter
-- code, or '' when the figures are not split by country.
CREATE TABLE store_analytics (
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    day TEXT NOT NULL CHECK (length(day) = 10),
    source TEXT NOT NULL CHECK (length(source) BETWEEN 1 AND 32),
    country TEXT NOT NULL CHECK (length(country) <= 64),
    impressions INTEGER NOT NULL DEFAULT 0 CHECK (impressions >= 0),
    page_views INTEGER NOT NULL DEFAULT 0 CHECK (page_views >= 0),
    downloads INTEGER NOT NULL DEFAULT 0 CHECK (downloads >= 0),
    PRIMARY KEY (project_id, day, source, country)
);

-- The last analytics sync per project; seen is a JSON array of strings: the report instances or
-- months already folded into store_analytics.
CREATE TABLE store_analytics_sync (
    project_id INTEGER PRIMARY KEY REFERENCES projects(id) ON DELETE CASCADE,
    state TEXT NOT NULL,
    message TEXT,
    seen TEXT NOT NULL DEFAULT '[]',
    synced_at INTEGER NOT NULL
);

-- Screenshot captions and event copy per project; the JSON is owned by the engine.
CREATE TABLE creative_drafts (
    project_id INTEGER PRIMARY KEY REFERENCES projects(id) ON DELETE CASCADE,
    draft TEXT NOT NULL,
    updated_at INTEGER NOT NULL
);
)sql";

const std::string_view v4_sql =
    R"sql(-- Lasting cache of store-app details. Google Play detail pages are the expensive requests; the
-- language-independent signals are shared by every market and phrase. Freshness is decided by
-- the reader from fetched_at.
CREATE TABLE app_cache (
    store TEXT NOT NULL CHECK (store IN ('apple', 'google')),
    app_id TEXT NOT NULL CHECK (length(app_id) > 0),
    developer TEXT,
    icon_url TEXT,
    genre TEXT,
    rating REAL,
    rating_count INTEGER NOT NULL DEFAULT 0 CHECK (rating_count >= 0),
    installs INTEGER CHECK (installs IS NULL OR installs >= 0),
    fetched_at INTEGER NOT NULL,
    PRIMARY KEY (store, app_id)
);

-- The localized text of a cached app, per language.
CREATE TABLE app_cache_text (
    store TEXT NOT NULL CHECK (store IN ('apple', 'google')),
    app_id TEXT NOT NULL CHECK (length(app_id) > 0),
    language TEXT NOT NULL CHECK (length(language) > 0),
    name TEXT NOT NULL,
    short_description TEXT,
    fetched_at INTEGER NOT NULL,
    PRIMARY KEY (store, app_id, language)
);
)sql";

const std::string_view v5_sql =
    R"sql(-- A rival's public name or subtitle changed, seen when its listing is read again.
CREATE TABLE listing_changes (
    id INTEGER PRIMARY KEY,
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    locale TEXT NOT NULL,
    field TEXT NOT NULL CHECK (field IN ('title', 'subtitle')),
    old_value TEXT,
    new_value TEXT,
    created_at INTEGER NOT NULL,
    seen_at INTEGER
);
CREATE INDEX listing_changes_project ON listing_changes (project_id, created_at);
)sql";

const std::string_view v6_sql =
    R"sql(-- The daily audit total of an app over all markets, weighted by market potential, for the
-- history line.
CREATE TABLE audit_scores (
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    day TEXT NOT NULL,
    total INTEGER NOT NULL CHECK (total BETWEEN 0 AND 100),
    PRIMARY KEY (project_id, day)
);
)sql";

const std::string_view v7_sql =
    R"sql(-- The app's average rating and rating count per market and day, recorded at each check.
-- rating is NULL when the store gave none.
CREATE TABLE rating_history (
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    country TEXT NOT NULL CHECK (length(country) = 2),
    day TEXT NOT NULL CHECK (length(day) = 10),
    rating REAL CHECK (rating IS NULL OR (rating >= 0 AND rating <= 5)),
    rating_count INTEGER NOT NULL CHECK (rating_count >= 0),
    PRIMARY KEY (project_id, country, day)
);
)sql";

const std::string_view v8_sql =
    R"sql(-- Screenshot designer: one design per project, its source images, and the rendered store images
-- per locale, device and slot with the design fingerprint they were drawn from.
CREATE TABLE screenshot_designs (
    project_id INTEGER PRIMARY KEY REFERENCES projects(id) ON DELETE CASCADE,
    design TEXT NOT NULL,
    updated_at INTEGER NOT NULL
);

CREATE TABLE screenshot_images (
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    id TEXT NOT NULL CHECK (length(id) = 64),
    mime TEXT NOT NULL CHECK (mime IN ('image/png', 'image/jpeg')),
    width INTEGER NOT NULL CHECK (width > 0),
    height INTEGER NOT NULL CHECK (height > 0),
    bytes BLOB NOT NULL,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (project_id, id)
);

-- sha256 is the image's SHA-256 in 64 hexadecimal characters.
CREATE TABLE screenshot_renders (
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    locale TEXT NOT NULL,
    device TEXT NOT NULL,
    slot INTEGER NOT NULL CHECK (slot >= 0),
    fingerprint TEXT NOT NULL,
    sha256 TEXT NOT NULL CHECK (length(sha256) = 64),
    bytes BLOB NOT NULL,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (project_id, locale, device, slot)
);
)sql";

}  // namespace vorlaquin::storage::schema
