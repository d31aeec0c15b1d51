// The special members of `Action` that construct, move and destroy, kept apart from the reading
// and writing in action.cpp: each instantiates the 119-way variant's move or destruction. Copies
// are in action_copy.cpp and comparison in action_compare.cpp, so no one unit generates them all.
#include "vorlaquin/engine/wire/action.hpp"

namespace vorlaquin::engine {

Action::Action() = default;
Action::Action(Action&&) noexcept = default;
Action& Action::operator=(Action&&) noexcept = default;
Action::~Action() = default;

}  // namespace vorlaquin::engine
