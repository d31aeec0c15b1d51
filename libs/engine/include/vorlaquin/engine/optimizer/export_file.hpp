// Writing an export (the board, the history or the optimizer's listings) into the data folder's
// `exports` folder. The export's file name comes from outside text: it is reduced to ASCII letters,
// digits, ".", "-" and "_" without a leading dot, so the file always lands inside `exports`.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"

namespace vorlaquin::engine {

class Engine;

enum class ExportSubject : std::uint8_t { board, history, optimizer };

// An export as its builder made it.
struct BuiltExport {
    std::string file_name;
    std::string mime;
    std::string content;
    bool binary = false;
};

using ExportBuilder = std::function<ApiResult<BuiltExport>(Engine&, std::string_view project_id,
                                                           ExportSubject, ExportFormat)>;

struct ExportFile {
    std::string file_name;  // as written
    std::string mime;
    std::string content;  // the text, or standard Base64 with padding for binary content
    std::string path;
    std::string encoding;  // "utf8" or "base64"
    friend bool operator==(const ExportFile&, const ExportFile&) = default;
};

// `name` reduced to a plain file name; "export" when nothing is left.
std::string safe_export_file_name(std::string_view name);

// Builds the export with `build` (its refusal is returned), creates `exports` in the data folder
// and writes the file there, replacing an older one. A file-system failure is `internal` with the
// system's text.
ApiResult<ExportFile> write_export_file(Engine& engine, std::string_view project_id,
                                        ExportSubject subject, ExportFormat format,
                                        const ExportBuilder& build);

}  // namespace vorlaquin::engine
