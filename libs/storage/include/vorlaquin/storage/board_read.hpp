// The keyword board of one project as plain records: every keyword with, for each of its terms in
// the project's markets, the latest and the comparison check, the history of a day window and the
// popularity readings of the phrase. Judgements (which value to show, deltas, colours) belong to
// the callers.
//
// `read_board` runs on the connection it is given (the writer under the engine's lock, or a pooled
// reader) and writes nothing. A caller that reads many boards at once reads the metrics with
// `read_board_metrics_sharded` (board.hpp) and puts the parts together with `assemble_board`.
//
// Popularity is matched to a term by country and the phrase lower-cased with Unicode case mapping,
// so "Über" and "ÜBER" name the same phrase. Failures: any `StorageError` of the reads (a
// malformed stored day or an unknown stored word included); nothing partial is returned.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorlaquin/storage/board.hpp"
#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/popularity.hpp"

namespace vorlaquin::storage {

// One term: a keyword in one of the project's markets.
struct BoardTermRecord {
    std::string country;
    std::string phrase;
    TermSource source = TermSource::verbatim;
    std::optional<SerpPoint> latest;    // the newest check on or before the board's day
    std::optional<SerpPoint> previous;  // the check `latest` is compared with
    std::vector<SerpPoint> history;     // the window's checks, oldest first
    // Current readings of the phrase, at most one per source, ordered by source.
    std::vector<PopularityReading> popularity;
    // The newest reading a source stopped reporting, from any source.
    std::optional<PopularityReading> last_reported;
    // A popularity source left the phrase out of its latest fetch.
    bool unreported = false;

    bool operator==(const BoardTermRecord&) const = default;
};

struct BoardKeywordRecord {
    KeywordRow keyword;
    std::vector<BoardTermRecord> terms;  // in the order of the project's markets

    bool operator==(const BoardKeywordRecord&) const = default;
};

// (country, phrase lower-cased with Unicode case mapping).
using BoardPhraseKey = std::pair<std::string, std::string>;
BoardPhraseKey board_phrase_key(std::string_view country, std::string_view phrase);

// The popularity side of a board, keyed by phrase.
struct BoardPopularity {
    std::map<BoardPhraseKey, std::vector<PopularityReading>> current;
    std::set<BoardPhraseKey> unreported;
    std::map<BoardPhraseKey, PopularityReading> last_reported;
};

// Three reads for the whole project: current readings, unreported phrases (any source) and the
// newest superseded reading per phrase (the first read wins a tie of fetch times).
StorageResult<BoardPopularity> read_board_popularity(Connection& conn, std::int64_t project_id);

// One record per keyword in the order given (callers pass id order), each with its terms in the
// order of `metrics`. Term rows of keywords not in `keywords` are dropped. Cannot fail.
std::vector<BoardKeywordRecord> assemble_board(BoardMetrics metrics,
                                               std::vector<KeywordRow> keywords,
                                               const BoardPopularity& popularity);

// Every keyword of the project in ascending id; an unknown project gives an empty list.
StorageResult<std::vector<BoardKeywordRecord>> read_board(Connection& conn, std::int64_t project_id,
                                                          const BoardWindow& window);

// A text that changes whenever an input of the project's board changes (its app id, markets,
// keywords, terms, the checks of its terms, their current readings, and any project's popularity
// fetch or omission); compare it only for equality. A project id without a row is the `Database`
// no-row failure.
StorageResult<std::string> read_board_fingerprint(Connection& conn, std::int64_t project_id);

}  // namespace vorlaquin::storage
