#include "vorlaquin/netkit/json_read.hpp"

#include <set>
#include <vector>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::netkit {

namespace {

struct DuplicateKey {
    std::string key;
};

// Invalid UTF-8 becomes U+FFFD, as a lossy text read of a body does.
std::string lossy_utf8(std::string_view text) {
    if (is_valid_utf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) append_utf8(out, decode_utf8(text, pos));
    return out;
}

// nlohmann's "[json.exception.parse_error.101] parse error at line 1, column 5: <what>" as the
// description and its position.
JsonReadError from_parse_error(const std::string& what) {
    JsonReadError e;
    std::string_view rest = what;
    if (rest.starts_with("[json.exception.")) {
        auto close = rest.find("] ");
        if (close != std::string_view::npos) rest.remove_prefix(close + 2);
    }
    constexpr std::string_view kAt = "parse error at line ";
    if (rest.starts_with(kAt)) {
        std::string_view pos = rest.substr(kAt.size());
        std::size_t line = 0, column = 0;
        int read = 0;
        if (std::sscanf(std::string(pos).c_str(), "%zu, column %zu: %n", &line, &column, &read) >=
                2 &&
            read > 0) {
            e.line = line;
            e.column = column;
            rest = pos.substr(static_cast<std::size_t>(read));
        }
    }
    e.message = std::string(rest);
    return e;
}

}  // namespace

std::string JsonReadError::text() const {
    if (!line || !column) return message;
    return message + " at line " + std::to_string(*line) + " column " + std::to_string(*column);
}

Result<Json, JsonReadError> read_json_document(std::string_view text, JsonReadOptions options) {
    const std::string input = lossy_utf8(text);
    try {
        if (!options.reject_duplicate_keys) return Json::parse(input);
        std::vector<std::set<std::string>> open;
        auto check = [&open](int, Json::parse_event_t event, Json& parsed) {
            switch (event) {
                case Json::parse_event_t::object_start:
                    open.emplace_back();
                    break;
                case Json::parse_event_t::object_end:
                    if (!open.empty()) open.pop_back();
                    break;
                case Json::parse_event_t::key: {
                    const auto& key = parsed.get_ref<const std::string&>();
                    if (!open.empty() && !open.back().insert(key).second) throw DuplicateKey{key};
                    break;
                }
                default:
                    break;
            }
            return true;
        };
        return Json::parse(input, check);
    } catch (const DuplicateKey& d) {
        return unexpected(JsonReadError{"duplicate field `" + d.key + "`", {}, {}});
    } catch (const Json::parse_error& e) {
        return unexpected(from_parse_error(e.what()));
    } catch (const Json::exception& e) {
        return unexpected(JsonReadError{e.what(), {}, {}});
    }
}

}  // namespace vorlaquin::netkit
