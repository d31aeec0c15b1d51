#include "vorlaquin/netkit/form.hpp"

namespace vorlaquin::netkit {

void append_form_encoded(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
            c == '*' || c == '-' || c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

std::string form_encode(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    append_form_encoded(out, text);
    return out;
}

}  // namespace vorlaquin::netkit
