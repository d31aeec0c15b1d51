// The data of the declaration text: the fixed header and trailer, and the generated declarations as
// tables, one file per group, each in its printing order. declarations.cpp puts the groups in the
// order of the text.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "api/printer.hpp"

namespace vorlaquin::engine::api {

// The header: three comment lines, an empty line and the twelve base declarations, ending with a
// line feed. The trailer: a line feed, then `CommandMap`, an empty line and `EventMap`.
extern const std::string_view kDeclarationsHeader;
extern const std::string_view kDeclarationsTrailer;

// Markets, apps, listings, MCP status, feedback and errors (`MarketInfo` to `ApiError`).
std::span<const Declaration> market_and_app_declarations();
// Projects, folders, jobs and settings (`Schedule` to `Snapshot`).
std::span<const Declaration> project_declarations();
// The listing audit (`AuditVerdictId` to `AuditView`).
std::span<const Declaration> audit_declarations();
// The keyword board (`Point` to `Board`) and its listing-coverage note (`CoverageItem`,
// `ListingCoverageNote`), printed apart.
std::span<const Declaration> board_declarations();
std::span<const Declaration> coverage_note_declarations();
// The keyword detail: `MatchField` to `EstimateProvenanceView`, and `TermDetail` apart.
std::span<const Declaration> term_part_declarations();
std::span<const Declaration> term_detail_declarations();
// The optimizer's text work (`CoverageField` to `ListingLinks`) and its state (`OptimizerStep` to
// `ListingPatch`).
std::span<const Declaration> optimizer_text_declarations();
std::span<const Declaration> optimizer_state_declarations();
// The event payloads that follow `Action` (`StateChanged` to `RankAlertEvent`).
std::span<const Declaration> event_declarations();

// The body of `Action`: its variants in command order, tagged "type" with their wire names, joined
// with " | ". `large_integer` is what 64-bit integer fields print.
std::string action_union_body(std::string_view large_integer);

}  // namespace vorlaquin::engine::api
