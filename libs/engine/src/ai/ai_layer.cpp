#include "vorlaquin/engine/ai/ai_layer.hpp"

#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/ai/usage.hpp"

namespace vorlaquin::engine {

namespace {

class LocalAiLayer final : public AiProviderServices {
  public:
    ApiResult<std::shared_ptr<AiProvider>> make_provider(const AiProviderSetup& setup) override {
        return ai::make_provider(setup);
    }
    std::string ai_error_message(const AiError& error) const override {
        return ai::ai_error_message(error);
    }
    std::optional<UtcTime> parse_limit_reset(std::string_view detail, UtcTime now) const override {
        return ai::parse_reset_time(detail, now);
    }
    std::string redact(std::string_view text, std::size_t max_chars) const override {
        return ai::redact(text, max_chars);
    }
};

}  // namespace

std::shared_ptr<AiProviderServices> ai_layer_services() {
    return std::make_shared<LocalAiLayer>();
}

}  // namespace vorlaquin::engine
