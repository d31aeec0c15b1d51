// Step 33: the board reads' covering index with the result lists, and the change counter per
// board that the board fingerprint reads.
#include "schema/steps.hpp"

namespace vorlaquin::storage::schema {

const std::string_view v33_sql =
    R"sql(-- The board reads a term's checks, ranks included, from the covering index alone: the index takes
-- result_ids as its last column, so no board read visits the table rows and their large top
-- column. Same name, so every statement that names the index keeps working.
DROP INDEX IF EXISTS ix_serp_snapshots_metrics;
CREATE INDEX ix_serp_snapshots_metrics
    ON serp_snapshots (store, country, phrase, day, volume, difficulty, checked_at, result_ids);

-- A change counter per board, so that telling whether a project's board changed reads two rows
-- instead of every snapshot of its terms. Triggers raise a project's version whenever an input of
-- its board is written: the project's store or app id, its markets, keywords and terms, and the
-- stored searches of its terms' phrases in its store. project_id 0 holds the popularity side that
-- every board shares (readings, omissions and fetches of any project). A raise takes a number
-- above every stored one, so no version is used twice, not even by a new project that gets the id
-- of a deleted one. Every project has its row from its creation on; the triggers only update rows
-- (a conflict clause in a trigger would give way to the one of the statement that fired it).
-- IF NOT EXISTS: this step may be renumbered when branches merge, so it must do no harm on a file
-- that already has its objects.
CREATE TABLE IF NOT EXISTS board_versions (
    project_id INTEGER PRIMARY KEY,
    version INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS ix_board_versions_version ON board_versions (version);
INSERT OR IGNORE INTO board_versions (project_id, version) VALUES (0, 1);
INSERT OR IGNORE INTO board_versions (project_id, version) SELECT id, 1 FROM projects;

CREATE TRIGGER IF NOT EXISTS board_projects_insert AFTER INSERT ON projects BEGIN
    DELETE FROM board_versions WHERE project_id = NEW.id;
    INSERT INTO board_versions (project_id, version)
    SELECT NEW.id, COALESCE(max(version), 0) + 1 FROM board_versions;
END;
CREATE TRIGGER IF NOT EXISTS board_projects_update AFTER UPDATE OF store, store_app_id ON projects
BEGIN
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id = NEW.id;
END;
CREATE TRIGGER IF NOT EXISTS board_projects_delete AFTER DELETE ON projects BEGIN
    DELETE FROM board_versions WHERE project_id = OLD.id;
END;

CREATE TRIGGER IF NOT EXISTS board_markets_insert AFTER INSERT ON project_markets BEGIN
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id = NEW.project_id;
END;
CREATE TRIGGER IF NOT EXISTS board_markets_update AFTER UPDATE ON project_markets BEGIN
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id IN (OLD.project_id, NEW.project_id);
END;
CREATE TRIGGER IF NOT EXISTS board_markets_delete AFTER DELETE ON project_markets BEGIN
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id = OLD.project_id;
END;

CREATE TRIGGER IF NOT EXISTS board_keywords_insert AFTER INSERT ON keywords BEGIN
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id = NEW.project_id;
END;
CREATE TRIGGER IF NOT EXISTS board_keywords_update AFTER UPDATE ON keywords BEGIN
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id IN (OLD.project_id, NEW.project_id);
END;
CREATE TRIGGER IF NOT EXISTS board_keywords_delete AFTER DELETE ON keywords BEGIN
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id = OLD.project_id;
END;

CREATE TRIGGER IF NOT EXISTS board_terms_insert AFTER INSERT ON terms BEGIN
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id = (SELECT project_id FROM keywords WHERE id = NEW.keyword_id);
END;
CREATE TRIGGER IF NOT EXISTS board_terms_update AFTER UPDATE ON terms BEGIN
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id IN (SELECT project_id FROM keywords WHERE id IN (OLD.keyword_id, NEW.keyword_id));
END;
CREATE TRIGGER IF NOT EXISTS board_terms_delete AFTER DELETE ON terms BEGIN
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id = (SELECT project_id FROM keywords WHERE id = OLD.keyword_id);
END;

CREATE TRIGGER IF NOT EXISTS board_snapshots_insert AFTER INSERT ON serp_snapshots BEGIN
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id IN (
        SELECT k.project_id FROM terms t JOIN keywords k ON k.id = t.keyword_id
        JOIN projects p ON p.id = k.project_id AND p.store = NEW.store
        WHERE t.country = NEW.country AND t.phrase = NEW.phrase);
END;
CREATE TRIGGER IF NOT EXISTS board_snapshots_update AFTER UPDATE ON serp_snapshots BEGIN
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id IN (
        SELECT k.project_id FROM terms t JOIN keywords k ON k.id = t.keyword_id
        JOIN projects p ON p.id = k.project_id AND p.store = OLD.store
        WHERE t.country = OLD.country AND t.phrase = OLD.phrase);
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id IN (
        SELECT k.project_id FROM terms t JOIN keywords k ON k.id = t.keyword_id
        JOIN projects p ON p.id = k.project_id AND p.store = NEW.store
        WHERE t.country = NEW.country AND t.phrase = NEW.phrase);
END;
CREATE TRIGGER IF NOT EXISTS board_snapshots_delete AFTER DELETE ON serp_snapshots BEGIN
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id IN (
        SELECT k.project_id FROM terms t JOIN keywords k ON k.id = t.keyword_id
        JOIN projects p ON p.id = k.project_id AND p.store = OLD.store
        WHERE t.country = OLD.country AND t.phrase = OLD.phrase);
END;

CREATE TRIGGER IF NOT EXISTS board_popularity_insert AFTER INSERT ON popularity BEGIN
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id = 0;
END;
CREATE TRIGGER IF NOT EXISTS board_popularity_update AFTER UPDATE ON popularity BEGIN
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id = 0;
END;
CREATE TRIGGER IF NOT EXISTS board_popularity_delete AFTER DELETE ON popularity BEGIN
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id = 0;
END;

CREATE TRIGGER IF NOT EXISTS board_popularity_unreported_insert AFTER INSERT ON popularity_unreported BEGIN
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id = 0;
END;
CREATE TRIGGER IF NOT EXISTS board_popularity_unreported_update AFTER UPDATE ON popularity_unreported BEGIN
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id = 0;
END;
CREATE TRIGGER IF NOT EXISTS board_popularity_unreported_delete AFTER DELETE ON popularity_unreported BEGIN
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id = 0;
END;

CREATE TRIGGER IF NOT EXISTS board_popularity_fetches_insert AFTER INSERT ON popularity_fetches BEGIN
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id = 0;
END;
CREATE TRIGGER IF NOT EXISTS board_popularity_fetches_update AFTER UPDATE ON popularity_fetches BEGIN
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id = 0;
END;
CREATE TRIGGER IF NOT EXISTS board_popularity_fetches_delete AFTER DELETE ON popularity_fetches BEGIN
    UPDATE board_versions SET version = (SELECT max(version) + 1 FROM board_versions)
    WHERE project_id = 0;
END;
)sql";

}  // namespace vorlaquin::storage::schema
