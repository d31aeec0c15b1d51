#include "vorlaquin/engine/wire/command_words.hpp"

namespace vorlaquin::engine {

wire::Decoded<AiProviderId> parse_ai_provider_id(std::string_view text) {
    return wire::parse_name<AiProviderId>(text);
}

}  // namespace vorlaquin::engine
