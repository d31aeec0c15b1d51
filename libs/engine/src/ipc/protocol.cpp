#include "vorlaquin/engine/ipc/protocol.hpp"

#include <array>
#include <vector>

namespace vorlaquin::engine::ipc {
namespace {

// The code points of Unicode's White_Space property, as UTF-8.
constexpr std::array<std::string_view, 25> kProtocolSpaces = {
    "\t", "\n", "\v", "\f", "\r", " ", "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80",
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84",
    "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
    "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80"};

bool strip_space_front(std::string_view& text) {
    for (auto space : kProtocolSpaces) {
        if (text.starts_with(space)) {
            text.remove_prefix(space.size());
            return true;
        }
    }
    return false;
}

bool strip_space_back(std::string_view& text) {
    for (auto space : kProtocolSpaces) {
        if (text.ends_with(space)) {
            text.remove_suffix(space.size());
            return true;
        }
    }
    return false;
}

// Builds the value of one request line, refusing repeated request members and too deep nesting,
// and keeping the fault's kind and place without the bytes that were read.
class RequestSax {
  public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    Json root;
    std::string fault;
    std::optional<std::size_t> fault_byte;  // none for the request rules' own refusals

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(number_unsigned_t v) { return put(Json(v)); }
    bool number_float(number_float_t v, const string_t&) { return put(Json(v)); }
    bool string(string_t& v) { return put(Json(std::move(v))); }
    bool binary(binary_t&) { return put(Json(nullptr)); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }

    bool key(string_t& k) {
        if (stack_.size() == 1 && root.is_object()) {
            if (k == "id" || k == "method" || k == "params") {
                if (root.contains(k)) {
                    fault = "duplicate member \"" + k + "\"";
                    return false;
                }
            }
        }
        key_ = std::move(k);
        return true;
    }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) {
        fault = describe(ex.id);
        fault_byte = position == 0 ? 0 : position - 1;
        return false;
    }

  private:
    std::vector<Json*> stack_;
    std::string key_;

    static std::string describe(int id) {
        switch (id) {
            case 101: return "syntax error";
            case 102: return "invalid \\u escape";
            case 103: return "invalid code point";
            default: return "invalid JSON";
        }
    }

    Json* place(Json value) {
        if (stack_.empty()) {
            root = std::move(value);
            return &root;
        }
        Json& top = *stack_.back();
        if (top.is_array()) {
            top.push_back(std::move(value));
            return &top.back();
        }
        Json& slot = top[key_];
        slot = std::move(value);
        return &slot;
    }
    bool put(Json value) {
        place(std::move(value));
        return true;
    }
    bool open(Json value) {
        if (stack_.size() + 1 > kMaxRequestDepth) {
            fault = "nested too deep";
            return false;
        }
        stack_.push_back(place(std::move(value)));
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }
};

// Line and column (from 1) of the byte at `offset` of `text`.
std::string protocol_place(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return " at line " + std::to_string(line) + " column " + std::to_string(column);
}

Result<Request, std::string> request_from_value(Json value, std::string_view text) {
    const auto at_end = protocol_place(text, text.size());
    Request request;
    if (value.is_object()) {
        auto method = value.find("method");
        if (method == value.end()) return unexpected("missing member \"method\"" + at_end);
        if (!method->is_string()) return unexpected("\"method\" is not a string" + at_end);
        request.method = method->get<std::string>();
        if (auto id = value.find("id"); id != value.end()) request.id = std::move(*id);
        if (auto p = value.find("params"); p != value.end()) request.params = std::move(*p);
        return request;
    }
    if (value.is_array()) {
        if (value.size() < 2 || value.size() > 3) {
            return unexpected("a request array holds 2 or 3 elements" + at_end);
        }
        if (!value[1].is_string()) return unexpected("the method element is not a string" + at_end);
        request.id = std::move(value[0]);
        request.method = value[1].get<std::string>();
        if (value.size() == 3) request.params = std::move(value[2]);
        return request;
    }
    return unexpected("a request is an object or an array" + at_end);
}

std::string rpc_error_text(const RpcError& error) {
    std::string text = "{\"code\":" + std::to_string(error.code) + ",\"message\":" +
                       Json(error.message).dump();
    if (error.code == kApiErrorCode && error.data) {
        text += ",\"data\":" + api_error_json(*error.data).dump();
    }
    return text + "}";
}

}  // namespace

std::string_view trim_line(std::string_view line) {
    while (strip_space_front(line)) {
    }
    while (strip_space_back(line)) {
    }
    return line;
}

Result<Request, std::string> read_request(std::string_view line) {
    RequestSax sax;
    bool ok = false;
    try {
        ok = Json::sax_parse(line, &sax, nlohmann::detail::input_format_t::json, true);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        if (sax.fault.empty()) sax.fault = "invalid JSON";
        return unexpected(sax.fault + protocol_place(line, sax.fault_byte.value_or(line.size())));
    }
    return request_from_value(std::move(sax.root), line);
}

std::string encode_error_response(const Json& id, RpcError error) {
    try {
        return "{\"jsonrpc\":\"2.0\",\"id\":" + id.dump() + ",\"error\":" + rpc_error_text(error) +
               "}";
    } catch (...) {
        return "{}";
    }
}

std::string encode_api_error_response(const Json& id, const ApiError& error) {
    return encode_error_response(id, RpcError{kApiErrorCode, error.message, error});
}

std::string encode_response(const Response& response) {
    if (!response.outcome) return encode_error_response(response.id, response.outcome.error());
    try {
        return "{\"jsonrpc\":\"2.0\",\"id\":" + response.id.dump() +
               ",\"result\":" + response.outcome->dump() + "}";
    } catch (...) {
        return "{}";
    }
}

std::string encode_notification(std::string_view channel, const Json& payload) {
    try {
        Json params = Json::object();
        params["channel"] = std::string(channel);
        params["payload"] = payload;
        Json note = Json::object();
        note["jsonrpc"] = "2.0";
        note["method"] = "event";
        note["params"] = std::move(params);
        return note.dump();
    } catch (...) {
        return "{}";
    }
}

}  // namespace vorlaquin::engine::ipc
