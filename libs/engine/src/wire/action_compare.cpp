// Comparing two `Action`s instantiates every payload's comparison, nested types included: a unit
// of its own, apart from the special members and the reading and writing.
#include "vorlaquin/engine/wire/action.hpp"

namespace vorlaquin::engine {

bool operator==(const Action& a, const Action& b) {
    return a.value == b.value;
}

}  // namespace vorlaquin::engine
