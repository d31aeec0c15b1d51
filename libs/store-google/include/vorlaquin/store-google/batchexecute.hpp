// Google Play's batch RPC endpoint (/_/PlayStoreUi/data/batchexecute): one form-encoded POST
// carries one or more calls, each named by an RPC id, and the answer is a guarded JSON stream of
// result records. This header builds and sends the request and reads the answer into envelopes;
// what each call carries and how its result reads is rpc_calls.hpp.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/store-google/errors.hpp"
#include "vorlaquin/store-google/lazy_json.hpp"

namespace vorlaquin::store_google {

class PlayStoreClient;

struct RpcCall {
    std::string rpc_id;
    std::string payload;  // compact JSON text of the call's argument
    std::string tag;      // "generic", or the request number when calls of one RPC share a request
};

struct RpcEnvelope {
    std::string rpc_id;
    LazyJson payload;              // null when absent or not JSON
    bool payload_missing = true;   // how the store refuses a call
    std::int64_t error_code = -1;  // the store's code, -1 when none
    std::optional<std::string> tag;
};

// The `rpcids` value: the calls' ids in order, consecutive repeats collapsed, joined with ",".
std::string batchexecute_rpcids(const std::vector<RpcCall>& calls);
// The form body: "f.req=" and the form-encoded request JSON [[[id, payload text, null, tag],...]].
std::string batchexecute_body(const std::vector<RpcCall>& calls);

// Sends the calls in one paced request and gives the answer's text. Every send failure is Http
// carrying the kit's error unchanged (throttles and block pages as Blocked). `country` travels
// upper-cased as gl, `language` unchanged as hl.
Result<std::string, PlayStoreError> play_batchexecute(const PlayStoreClient& client,
                                                      const std::vector<RpcCall>& calls,
                                                      std::string_view country,
                                                      std::string_view language,
                                                      std::stop_token stop = {});

// The answer's "wrb.fr" records in order (other records are ignored). Parse/RpcUnreadable when the
// ")]}'" guard is missing, when the answer is one JSON value but not an array, or when it is
// neither one JSON document nor has any line holding a JSON array (line mode).
Result<std::vector<RpcEnvelope>, PlayStoreError> parse_batchexecute(std::string_view text);

}  // namespace vorlaquin::store_google
