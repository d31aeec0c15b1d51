// Test fixtures in the app's own result forms, written by the engine's record writers.
#pragma once

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/views/field_sink.hpp"
#include "vorlaquin/engine/views/writers.hpp"

namespace vorlaquin::mcp::fixtures {

template <class Write>
nlohmann::json written(Write write) {
    engine::JsonValueSink sink;
    write(static_cast<engine::FieldSink&>(sink));
    return sink.take();
}

}  // namespace vorlaquin::mcp::fixtures
