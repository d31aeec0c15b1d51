#include "vorlaquin/store-google/batchexecute.hpp"

#include <array>

#include "fast_json.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/netkit/form.hpp"
#include "vorlaquin/store-google/client.hpp"

namespace vorlaquin::store_google {

namespace {

constexpr std::string_view kBatchPath = "/_/PlayStoreUi/data/batchexecute";
constexpr std::string_view kFormContentType = "application/x-www-form-urlencoded;charset=UTF-8";
constexpr std::string_view kGuard = ")]}'";
constexpr std::string_view kRecordMark = "wrb.fr";

PlayStoreError unreadable(std::string_view reason) {
    return PlayStoreError::parse_error(PlayParseError::rpc_unreadable(reason));
}

std::string_view skip_leading_space(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        if (!is_unicode_whitespace(decode_utf8(text, next))) break;
        pos = next;
    }
    return text.substr(pos);
}

using simdjson::dom::element;

// How many bytes of `text` follow `part`, a piece of it.
std::size_t bytes_after(std::string_view text, std::string_view part) {
    return static_cast<std::size_t>((text.data() + text.size()) - (part.data() + part.size()));
}

LazyJson checked_payload(std::string_view text) {
    std::string payload;
    payload.reserve(text.size() + simdjson::SIMDJSON_PADDING);
    payload.assign(text);
    if (!detail::is_json_document(payload, payload.capacity() - payload.size())) return nullptr;
    return LazyJson::from_checked_text(std::move(payload));
}

std::optional<RpcEnvelope> read_envelope(element record) {
    simdjson::dom::array array;
    if (record.get_array().get(array)) return std::nullopt;
    std::array<element, 7> fields;
    std::size_t size = 0;
    for (element field : array) {
        if (size == fields.size()) {
            ++size;
            break;
        }
        fields[size++] = field;
    }
    std::string_view mark;
    std::string_view rpc_id;
    if (size < 2 || fields[0].get_string().get(mark) || mark != kRecordMark ||
        fields[1].get_string().get(rpc_id)) {
        return std::nullopt;
    }
    RpcEnvelope envelope;
    envelope.rpc_id = std::string(rpc_id);
    std::string_view payload;
    if (size > 2 && !fields[2].get_string().get(payload)) {
        envelope.payload = checked_payload(payload);
    }
    envelope.payload_missing = envelope.payload == nullptr;
    simdjson::dom::array codes;
    if (size >= 6 && !fields[5].get_array().get(codes) && codes.begin() != codes.end()) {
        // Integers only: a fraction or a count beyond the signed range is no code.
        std::int64_t code = 0;
        if ((*codes.begin()).type() == simdjson::dom::element_type::INT64 &&
            !(*codes.begin()).get_int64().get(code)) {
            envelope.error_code = code;
        }
    }
    if (size >= 7) {
        std::string_view tag;
        if (!fields[6].get_string().get(tag)) {
            envelope.tag = std::string(tag);
        } else if (fields[6].is_number()) {
            envelope.tag = to_compact_json(netkit::simd_to_json(fields[6]));
        }
    }
    return envelope;
}

// Appends the envelopes among the records of one chunk array; gives how many records it held.
std::size_t read_records(simdjson::dom::array records, std::vector<RpcEnvelope>& envelopes) {
    std::size_t count = 0;
    for (element record : records) {
        ++count;
        if (auto envelope = read_envelope(record)) envelopes.push_back(std::move(*envelope));
    }
    return count;
}

// Line mode: the answer as length lines and JSON array lines, mixed. Gives how many records the
// array lines held.
std::size_t read_lines(std::string_view text, std::string_view rest,
                       std::vector<RpcEnvelope>& envelopes) {
    std::size_t records = 0;
    while (!rest.empty()) {
        const std::size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        rest = lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = trim_unicode(line);
        if (!line.starts_with('[')) continue;
        auto value =
            detail::read_json_document(line, bytes_after(text, line), detail::JsonSlot::answer);
        simdjson::dom::array chunks;
        if (value && !value->get_array().get(chunks)) records += read_records(chunks, envelopes);
    }
    return records;
}

}  // namespace

std::string batchexecute_rpcids(const std::vector<RpcCall>& calls) {
    std::string out;
    const std::string* previous = nullptr;
    for (const auto& call : calls) {
        if (previous && *previous == call.rpc_id) continue;
        if (previous) out += ',';
        out += call.rpc_id;
        previous = &call.rpc_id;
    }
    return out;
}

std::string batchexecute_body(const std::vector<RpcCall>& calls) {
    Json entries = Json::array();
    for (const auto& call : calls) {
        entries.push_back(Json::array({call.rpc_id, call.payload, nullptr, call.tag}));
    }
    return "f.req=" + netkit::form_encode(to_compact_json(Json::array({std::move(entries)})));
}

Result<std::string, PlayStoreError> play_batchexecute(const PlayStoreClient& client,
                                                      const std::vector<RpcCall>& calls,
                                                      std::string_view country,
                                                      std::string_view language,
                                                      std::stop_token stop) {
    netkit::RequestSpec spec(client.url(kBatchPath));
    spec.query = {{"rpcids", batchexecute_rpcids(calls)},
                  {"hl", std::string(language)},
                  {"gl", wire_country(country)},
                  {"soc-app", "121"},
                  {"soc-platform", "1"},
                  {"soc-device", "1"}};
    spec.method = netkit::HttpMethod::Post;
    spec = netkit::with_header(std::move(spec), "content-type", kFormContentType);
    spec.body = batchexecute_body(calls);
    auto response = client.send(spec, std::move(stop));
    if (!response) return unexpected(PlayStoreError::http(std::move(response.error())));
    return std::move(response->body);
}

Result<std::vector<RpcEnvelope>, PlayStoreError> parse_batchexecute(std::string_view text) {
    const std::string_view guarded = skip_leading_space(text);
    if (!guarded.starts_with(kGuard)) return unexpected(unreadable("missing anti-JSON prefix"));
    const std::string_view rest = trim_unicode(guarded.substr(kGuard.size()));

    std::vector<RpcEnvelope> envelopes;
    if (auto whole =
            detail::read_json_document(rest, bytes_after(text, rest), detail::JsonSlot::answer)) {
        simdjson::dom::array records;
        if (whole->get_array().get(records)) return unexpected(unreadable("not an array"));
        read_records(records, envelopes);
    } else if (read_lines(text, rest, envelopes) == 0) {
        return unexpected(unreadable("no readable chunk"));
    }
    return envelopes;
}

}  // namespace vorlaquin::store_google
