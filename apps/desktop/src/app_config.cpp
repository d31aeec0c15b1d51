#include "app_config.hpp"

#include <nlohmann/json.hpp>

namespace vorlaquin::desktop {

namespace {

// App Store artwork, and the two domains Google Play serves icons and screenshots from.
#define VQ_IMG_SRC                                                               \
    "'self' data: blob: https://*.mzstatic.com https://*.googleusercontent.com " \
    "https://*.ggpht.com"

constexpr CspDirective production[] = {
    {"default-src", "'self'"},
    {"base-uri", "'self'"},
    {"script-src", "'self'"},
    {"style-src", "'self' 'unsafe-inline'"},
    {"img-src", VQ_IMG_SRC},
    {"font-src", "'self' data:"},
    // 'self': the loopback UI host's /ipc and /events are the page's own origin.
    {"connect-src", "ipc: http://ipc.localhost 'self'"},
    {"form-action", "'none'"},
    {"frame-ancestors", "'none'"},
    {"frame-src", "'none'"},
    {"media-src", "'none'"},
    {"object-src", "'none'"},
};

constexpr CspDirective development[] = {
    {"default-src", "'self'"},
    {"base-uri", "'self'"},
    {"script-src", "'self'"},
    {"style-src", "'self' 'unsafe-inline'"},
    {"img-src", VQ_IMG_SRC},
    {"font-src", "'self' data:"},
    {"connect-src", "ipc: http://ipc.localhost 'self' ws://localhost:1420 http://localhost:1420"},
    {"frame-ancestors", "'none'"},
    {"frame-src", "'none'"},
    {"object-src", "'none'"},
};

#undef VQ_IMG_SRC

#ifndef VQ_UPDATE_ENDPOINT
#define VQ_UPDATE_ENDPOINT ""
#endif
#ifndef VQ_UPDATE_PUBKEY
#define VQ_UPDATE_PUBKEY ""
#endif

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (auto pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
}

}  // namespace

std::span<const CspDirective> production_csp() {
    return production;
}
std::span<const CspDirective> development_csp() {
    return development;
}

std::string csp_header_value(std::span<const CspDirective> policy,
                             std::span<const std::string> script_hashes) {
    std::string out;
    for (const auto& d : policy) {
        if (!out.empty()) out += "; ";
        out += d.name;
        out += ' ';
        out += d.sources;
        if (d.name == "script-src") {
            for (const auto& hash : script_hashes) {
                out += ' ';
                out += hash;
            }
        }
    }
    return out;
}

std::string updater_settings_json(const UpdaterConfig& updater) {
    nlohmann::ordered_json json;
    json["endpoints"] = updater.endpoints;
    json["pubkey"] = updater.pubkey;
    json["windows"] = {{"installMode", updater.windows_install_mode}};
    return json.dump();
}

std::string fill_update_endpoint(std::string_view endpoint, std::string_view target,
                                 std::string_view arch, std::string_view version) {
    std::string url(endpoint);
    replace_all(url, "{{target}}", target);
    replace_all(url, "{{arch}}", arch);
    replace_all(url, "{{current_version}}", version);
    return url;
}

std::string_view update_target() {
    return "linux";
}

std::string_view build_arch() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#else
    return "unknown";
#endif
}

AppContext build_app_context() {
    AppContext context;
    context.config.security.production_policy = production_csp();
    context.config.security.development_policy = development_csp();
    if (std::string_view endpoint = VQ_UPDATE_ENDPOINT; !endpoint.empty()) {
        context.config.updater.endpoints.emplace_back(endpoint);
    }
    context.config.updater.pubkey = VQ_UPDATE_PUBKEY;
    context.assets = &embedded_web_assets();
    return context;
}

}  // namespace vorlaquin::desktop
