// The Secret Service backend (libsecret). One item per key, found by the attributes "service" and
// "account"; the item's secret is the key's encoded text.
#include <libsecret/secret.h>

#include <memory>

#include "vorlaquin/engine/secret_store.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::string_view kSecureStorageError = "secure storage error: ";

const SecretSchema* item_schema() {
    static const SecretSchema schema = {"com.vorlaquin.Secret",
                                        SECRET_SCHEMA_DONT_MATCH_NAME,
                                        {
                                            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

struct ErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct PasswordFree {
    void operator()(gchar* p) const { secret_password_free(p); }
};
using PasswordPtr = std::unique_ptr<gchar, PasswordFree>;

// A failure to reach any Secret Service says what to start; the service's own refusals keep
// their text.
std::string failure_text(const GError* error) {
    std::string text(kSecureStorageError);
    text += error->message != nullptr ? error->message : "unknown failure";
    if (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR) {
        text +=
            " (no Secret Service answered: start gnome-keyring-daemon, KeePassXC or another "
            "Secret Service in this session and unlock its keyring)";
    }
    return text;
}

class SecretServiceBackend final : public KeychainBackend {
  public:
    explicit SecretServiceBackend(std::string service) : service_(std::move(service)) {}

    Result<std::optional<std::string>, std::string> read(std::string_view key) override {
        const std::string account(key);
        GError* raw = nullptr;
        PasswordPtr stored(secret_password_lookup_sync(item_schema(), nullptr, &raw, "service",
                                                       service_.c_str(), "account", account.c_str(),
                                                       nullptr));
        ErrorPtr error(raw);
        if (error) return unexpected(failure_text(error.get()));
        if (!stored) return std::optional<std::string>{};
        auto bytes = decode_item_text(stored.get());
        if (!bytes) {
            return unexpected(std::string(kSecureStorageError) + "keychain entry is corrupt");
        }
        return std::optional<std::string>{std::move(*bytes)};
    }

    Result<void, std::string> write(std::string_view key, std::string_view bytes) override {
        const std::string account(key);
        const std::string text = encode_item_text(bytes);
        const std::string label = service_ + " " + account;
        GError* raw = nullptr;
        secret_password_store_sync(item_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                   text.c_str(), nullptr, &raw, "service", service_.c_str(),
                                   "account", account.c_str(), nullptr);
        ErrorPtr error(raw);
        if (error) return unexpected(failure_text(error.get()));
        return {};
    }

    Result<void, std::string> erase(std::string_view key) override {
        const std::string account(key);
        GError* raw = nullptr;
        // A missing item gives false without an error: it counts as removed.
        secret_password_clear_sync(item_schema(), nullptr, &raw, "service", service_.c_str(),
                                   "account", account.c_str(), nullptr);
        ErrorPtr error(raw);
        if (error) return unexpected(failure_text(error.get()));
        return {};
    }

  private:
    std::string service_;
};

}  // namespace

std::shared_ptr<KeychainBackend> secret_service_backend(std::string service) {
    return std::make_shared<SecretServiceBackend>(std::move(service));
}

}  // namespace vorlaquin::engine
