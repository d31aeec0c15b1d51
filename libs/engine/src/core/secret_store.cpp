#include "vorlaquin/engine/secret_store.hpp"

#include <array>
#include <chrono>
#include <cstdint>

#include <openssl/rand.h>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/netkit/signing.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::string_view kKeychainError = "keychain error: ";
constexpr std::string_view kSecureStorageError = "secure storage error: ";

ApiError keychain_error(std::string_view text) {
    return api_error(codes::secret_store_error, std::string(kKeychainError) + std::string(text));
}

constexpr std::array<std::int8_t, 256> make_decode_table() {
    std::array<std::int8_t, 256> t{};
    for (auto& v : t) v = -1;
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    }
    return t;
}
constexpr auto kDecode = make_decode_table();

}  // namespace

std::string_view keychain_service_name() {
    return "com.vorlaquin.secrets";
}

std::string new_keychain_ref(std::string_view prefix) {
    std::array<unsigned char, 12> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        auto nanos = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
        bytes.fill(0);
        for (std::size_t i = 0; i < 8; ++i, nanos >>= 8) {
            bytes[i] = static_cast<unsigned char>(nanos & 0xFF);
        }
    }
    constexpr char hex[] = "0123456789abcdef";
    std::string out(prefix);
    out += '.';
    for (const unsigned char b : bytes) {
        out += hex[b >> 4];
        out += hex[b & 0x0F];
    }
    return out;
}

std::string encode_item_text(std::string_view bytes) {
    return netkit::base64url_encode(bytes);
}

std::optional<std::string> decode_item_text(std::string_view text) {
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        const int v = kDecode[static_cast<unsigned char>(c)];
        if (v < 0) return std::nullopt;
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    // Leftover bits must be zero, as a canonical encoder leaves them.
    if ((acc & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

Result<std::optional<std::string>, std::string> MemoryKeychain::read(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = items_.find(key);
    if (it == items_.end()) return std::optional<std::string>{};
    auto bytes = decode_item_text(it->second);
    if (!bytes) return unexpected(std::string(kSecureStorageError) + "keychain entry is corrupt");
    return std::optional<std::string>{std::move(*bytes)};
}

Result<void, std::string> MemoryKeychain::write(std::string_view key, std::string_view bytes) {
    std::lock_guard lock(mutex_);
    items_.insert_or_assign(std::string(key), encode_item_text(bytes));
    return {};
}

Result<void, std::string> MemoryKeychain::erase(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (auto it = items_.find(key); it != items_.end()) items_.erase(it);
    return {};
}

void MemoryKeychain::put_raw_item(std::string key, std::string stored_text) {
    std::lock_guard lock(mutex_);
    items_.insert_or_assign(std::move(key), std::move(stored_text));
}

std::optional<std::string> MemoryKeychain::raw_item(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto it = items_.find(key);
    if (it == items_.end()) return std::nullopt;
    return it->second;
}

ApiResult<std::optional<std::string>> KeychainSecretStore::get(std::string_view key) {
    auto bytes = backend_->read(key);
    if (!bytes) return unexpected(keychain_error(bytes.error()));
    if (*bytes && !is_valid_utf8(**bytes)) {
        return unexpected(keychain_error("stored secret is not valid UTF-8"));
    }
    return std::move(*bytes);
}

ApiStatus KeychainSecretStore::set(std::string_view key, std::string_view value) {
    auto done = backend_->write(key, value);
    if (!done) return unexpected(keychain_error(done.error()));
    return {};
}

ApiStatus KeychainSecretStore::remove(std::string_view key) {
    auto done = backend_->erase(key);
    if (!done) return unexpected(keychain_error(done.error()));
    return {};
}

}  // namespace vorlaquin::engine
