#include "environment.hpp"

#include <cstdlib>

namespace vorlaquin::desktop {

Environment Environment::process() {
    return {[](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    }};
}

Environment Environment::of(std::map<std::string, std::string, std::less<>> vars) {
    return {[vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    }};
}

}  // namespace vorlaquin::desktop
