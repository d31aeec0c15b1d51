// One line a local client sends to the app's socket: read as a request, then its id and params
// written back in an answer, as the connection does for every line it routes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vorlaquin/engine/ipc/protocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace ipc = vorlaquin::engine::ipc;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    auto request = ipc::read_request(ipc::trim_line(line));
    if (!request) return 0;
    (void)ipc::encode_response(ipc::Response{request->id, request->params});
    (void)ipc::encode_error_response(request->id, ipc::RpcError{-32601, request->method, std::nullopt});
    return 0;
}
