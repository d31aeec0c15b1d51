#include "vorlaquin/engine/wire/secret.hpp"

#include <ostream>

namespace vorlaquin::engine::wire {

std::ostream& operator<<(std::ostream& out, const SecretText&) {
    return out << kSecretMask;
}

Status read(const Reader& r, SecretText& out) {
    std::string text;
    Status st = read(r.with(Disclosure::kinds_only), text);
    if (!st) return st;
    out = SecretText(std::move(text));
    return {};
}

Value write(const SecretText&) {
    return Value::string(std::string(kSecretMask));
}

}  // namespace vorlaquin::engine::wire
