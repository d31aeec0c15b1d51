// Read access to environment variables, injectable so that start-up decisions can be tested
// without touching the process environment.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vorlaquin::desktop {

struct Environment {
    // The variable's bytes when it is set (possibly empty), none when unset.
    std::function<std::optional<std::string>(std::string_view name)> get;

    // The process's environment, read at each call.
    static Environment process();
    // A fixed set of variables (tests).
    static Environment of(std::map<std::string, std::string, std::less<>> vars);
};

}  // namespace vorlaquin::desktop
