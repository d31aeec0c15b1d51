// A job's stored payload text, read back as its task.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vorlaquin/engine/job_task.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto task = vorlaquin::engine::decode_job_task_text(text);
    if (task) {
        (void)vorlaquin::engine::encode_job_task(*task);
    }
    return 0;
}
