// The API's declaration text: one TypeScript text that declares the structures, enumerations and
// unions that the UI commands, the query methods, the engine events and the `Action` commands
// carry, with the documentation of their fields as comments. A fixed header of base enumerations,
// the generated declarations in a fixed order, and a fixed trailer (`CommandMap`, `EventMap`).
//
// The text is UTF-8 with line feeds only (no carriage returns, no tabs) and ends with a line feed.
// Characters outside ASCII stand only inside doc comments.
//
// Both functions are pure: no files, no settings, no state between calls; any thread may call them
// and they fail only by running out of memory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorlaquin::engine::api {

// Builds the whole declaration text anew on every call; two calls give the same bytes.
std::string api_declarations();

// The action names declared in `declarations`, in variant order: the stretch from the first
// "export type Action =" (the start of the text when there is none) to the next line feed followed
// by "export " (the end when there is none), cut at every `"type": "`; each piece after the first
// gives the text before its first double quote. Repeated names stay; a stretch without the
// sequence gives no names.
std::vector<std::string> read_action_names(std::string_view declarations);

}  // namespace vorlaquin::engine::api
