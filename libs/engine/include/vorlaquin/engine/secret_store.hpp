// SecretStore: where secrets live (console keys, advertising credentials, AI API keys, the Slack
// webhook address). Secrets never enter the database and are never logged. Callers address a
// secret by a text key ("ai.openrouter", or the keychain reference stored with an account).
//
// The application's store is `KeychainSecretStore` over a `KeychainBackend`: on Linux the Secret
// Service through libsecret (`secret_service_backend`); tests use `MemoryKeychain`. One keychain
// item per key, whose stored text is the secret's UTF-8 bytes in URL-safe base64 without padding.
//
// Every failure is code `secret_store_error` with a message starting "keychain error: ". A missing
// item is no failure: `get` gives none and `remove` succeeds. When no Secret Service answers the
// store fails and says what to start; it never falls back to a file.
//
// Thread-safe; nothing is cached, so a `set` is seen by the next `get` of any caller.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::engine {

class SecretStore {
  public:
    virtual ~SecretStore() = default;
    virtual ApiResult<std::optional<std::string>> get(std::string_view key) = 0;
    virtual ApiStatus set(std::string_view key, std::string_view value) = 0;
    // Deletes the secret; one that does not exist counts as deleted.
    virtual ApiStatus remove(std::string_view key) = 0;
};

// The keychain itself: raw bytes per (service, key). Errors are texts that start with
// "secure storage error: ".
class KeychainBackend {
  public:
    virtual ~KeychainBackend() = default;
    virtual Result<std::optional<std::string>, std::string> read(std::string_view key) = 0;
    virtual Result<void, std::string> write(std::string_view key, std::string_view bytes) = 0;
    virtual Result<void, std::string> erase(std::string_view key) = 0;
};

// The service name of every item: the application's identifier prefix and ".secrets". It never
// changes between releases, so stored secrets stay readable.
std::string_view keychain_service_name();

// The Secret Service (libsecret) backend for `service`.
std::shared_ptr<KeychainBackend> secret_service_backend(std::string service);

// An in-process keychain for tests: holds the encoded item texts, so a test can plant a corrupt
// one with `put_raw_item`.
class MemoryKeychain final : public KeychainBackend {
  public:
    Result<std::optional<std::string>, std::string> read(std::string_view key) override;
    Result<void, std::string> write(std::string_view key, std::string_view bytes) override;
    Result<void, std::string> erase(std::string_view key) override;
    void put_raw_item(std::string key, std::string stored_text);
    std::optional<std::string> raw_item(std::string_view key) const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> items_;
};

// The application's SecretStore over a keychain backend.
class KeychainSecretStore final : public SecretStore {
  public:
    explicit KeychainSecretStore(std::shared_ptr<KeychainBackend> backend)
        : backend_(std::move(backend)) {}
    ApiResult<std::optional<std::string>> get(std::string_view key) override;
    ApiStatus set(std::string_view key, std::string_view value) override;
    ApiStatus remove(std::string_view key) override;

  private:
    std::shared_ptr<KeychainBackend> backend_;
};

// A new keychain reference: `prefix`, ".", and 24 lower-case hex digits of 12 random bytes from
// the operating system's entropy source (OpenSSL's RAND_bytes). Should that source fail, the
// bytes are the wall-clock nanoseconds since the Unix epoch (64-bit little-endian) and 4 zero
// bytes. Never fails.
std::string new_keychain_ref(std::string_view prefix);

// Item text codec: URL-safe base64 without padding; anything else (standard alphabet, padding,
// stray characters, an impossible length) is corrupt.
std::string encode_item_text(std::string_view bytes);
std::optional<std::string> decode_item_text(std::string_view text);

}  // namespace vorlaquin::engine
