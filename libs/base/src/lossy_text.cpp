#include "vorlaquin/base/lossy_text.hpp"

#include "vorlaquin/base/text.hpp"

namespace vorlaquin {

std::string lossy_utf8(std::string bytes) {
    if (is_valid_utf8(bytes)) return bytes;
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) append_utf8(out, decode_utf8(bytes, pos));
    return out;
}

}  // namespace vorlaquin
