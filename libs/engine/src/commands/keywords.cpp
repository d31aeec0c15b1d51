#include "vorlaquin/engine/commands/keywords.hpp"

namespace vorlaquin::engine {

HandlerResult handle_keyword_command(Engine&, Action action) {
    std::string message(action_wire_name(action));
    message += " is not available yet";
    return unexpected(api_error(codes::unsupported, message));
}

}  // namespace vorlaquin::engine
