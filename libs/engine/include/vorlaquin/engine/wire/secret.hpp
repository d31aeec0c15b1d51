// A credential text (private key, token, client secret) that never shows itself by accident.
//
// Streaming it, writing it as a payload value and every reading error name it only as "***" or by
// its JSON kind; the text itself comes out only through `expose()`, which the code that signs a
// request or stores the secret calls on purpose.
#pragma once

#include <iosfwd>
#include <string>
#include <utility>

#include "vorlaquin/engine/wire/codec.hpp"

namespace vorlaquin::engine::wire {

class SecretText {
  public:
    SecretText() = default;
    explicit SecretText(std::string text) : text_(std::move(text)) {}

    const std::string& expose() const { return text_; }
    bool empty() const { return text_.empty(); }

    friend bool operator==(const SecretText&, const SecretText&) = default;
    friend std::ostream& operator<<(std::ostream& out, const SecretText& secret);

  private:
    std::string text_;
};

// What logs and encoded payloads show in place of a secret.
inline constexpr std::string_view kSecretMask = "***";

// Reads a JSON string; a wrong value is named by its kind only ("invalid type: integer, expected
// a string"), whatever disclosure the caller asked for.
Status read(const Reader& r, SecretText& out);
// Writes the mask, never the text.
Value write(const SecretText& secret);

}  // namespace vorlaquin::engine::wire
