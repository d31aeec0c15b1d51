// The calendar date of an instant in the machine's local time zone: the day a store search is
// filed under, so that "today's search" means the user's today whatever the store.
#pragma once

#include "vorlaquin/base/time.hpp"

namespace vorlaquin {

// The local date of `t` (the process's time zone, as localtime_r sees it); the UTC day when the
// conversion fails.
Day system_local_day(UtcTime t);

}  // namespace vorlaquin
