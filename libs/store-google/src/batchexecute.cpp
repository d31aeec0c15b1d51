#include "vorlaquin/store-google/batchexecute.hpp"

#include <limits>

#include "json_text.hpp"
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

void append_chunks(std::vector<Json>& chunks, Json&& array) {
    for (auto& element : array) chunks.push_back(std::move(element));
}

// Line mode: the answer as length lines and JSON array lines, mixed.
std::vector<Json> read_lines(std::string_view rest) {
    std::vector<Json> chunks;
    while (!rest.empty()) {
        const std::size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        rest = lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = trim_unicode(line);
        if (!line.starts_with('[')) continue;
        auto value = detail::parse_json_document(line);
        if (value && value->is_array()) append_chunks(chunks, std::move(*value));
    }
    return chunks;
}

std::optional<RpcEnvelope> read_envelope(const Json& record) {
    if (!record.is_array() || record.size() < 2 || record[0] != kRecordMark ||
        !record[1].is_string()) {
        return std::nullopt;
    }
    RpcEnvelope envelope;
    envelope.rpc_id = record[1].get<std::string>();
    if (record.size() > 2 && record[2].is_string()) {
        auto payload = detail::parse_json_document(record[2].get_ref<const std::string&>());
        if (payload) envelope.payload = std::make_shared<const Json>(std::move(*payload));
    }
    envelope.payload_missing = envelope.payload == nullptr;
    if (record.size() >= 6 && record[5].is_array() && !record[5].empty()) {
        const Json& code = record[5][0];
        if (code.is_number_unsigned()) {
            if (code.get<std::uint64_t>() <=
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                envelope.error_code = code.get<std::int64_t>();
            }
        } else if (code.is_number_integer()) {
            envelope.error_code = code.get<std::int64_t>();
        }
    }
    if (record.size() >= 7) {
        if (record[6].is_string()) {
            envelope.tag = record[6].get<std::string>();
        } else if (record[6].is_number()) {
            envelope.tag = to_compact_json(record[6]);
        }
    }
    return envelope;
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

    std::vector<Json> chunks;
    if (auto whole = detail::parse_json_document(rest)) {
        if (!whole->is_array()) return unexpected(unreadable("not an array"));
        append_chunks(chunks, std::move(*whole));
    } else {
        chunks = read_lines(rest);
        if (chunks.empty()) return unexpected(unreadable("no readable chunk"));
    }

    std::vector<RpcEnvelope> envelopes;
    for (const Json& chunk : chunks) {
        if (auto envelope = read_envelope(chunk)) envelopes.push_back(std::move(*envelope));
    }
    return envelopes;
}

}  // namespace vorlaquin::store_google
