// The JSON reader of the audit tuning, called by the scoring-table reader for its `audit_v2` key.
#pragma once

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/rules/audit_tables.hpp"

namespace vorlaquin::rules {

// Every key is required. A missing key, a wrong type or a number outside its width throws a
// std::runtime_error whose message names the key by its path ("audit_v2.lists.top"); the
// scoring-table reader turns it into its error value.
AuditTables read_audit_tables(const Json& json);

}  // namespace vorlaquin::rules
