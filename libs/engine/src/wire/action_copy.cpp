// Copying an `Action` instantiates every payload's copy, nested types included: a unit of its own.
#include "vorlaquin/engine/wire/action.hpp"

namespace vorlaquin::engine {

Action::Action(const Action&) = default;
Action& Action::operator=(const Action&) = default;

}  // namespace vorlaquin::engine
