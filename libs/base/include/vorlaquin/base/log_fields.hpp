// Log events whose fields are known only at run time (fields left out when they have no value),
// and the check that lets a caller skip computing an event nobody keeps.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorlaquin/base/log.hpp"

namespace vorlaquin {

// Whether an event of this level and target would be kept by the installed sink.
bool log_enabled(LogLevel level, std::string_view target);

// log_event with a field list built by the caller, in its order.
void log_event_fields(LogLevel level, std::string_view target, std::string_view message,
                      std::vector<std::pair<std::string, std::string>> fields);

}  // namespace vorlaquin
