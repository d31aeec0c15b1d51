#include "vorlaquin/engine/optimizer/export_file.hpp"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/netkit/signing.hpp"

namespace vorlaquin::engine {

namespace {

bool allowed_in_file_name(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '.' || c == '-' || c == '_';
}

ApiError export_io_error(const std::string& what, const std::error_code& ec) {
    return internal_error(what + ": " + ec.message());
}

}  // namespace

std::string safe_export_file_name(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (!allowed_in_file_name(c)) continue;
        if (c == '.' && out.empty()) continue;
        out += c;
    }
    return out.empty() ? std::string("export") : out;
}

ApiResult<ExportFile> write_export_file(Engine& engine, std::string_view project_id,
                                        ExportSubject subject, ExportFormat format,
                                        const ExportBuilder& build) {
    BuiltExport built = VQ_TRY(build(engine, project_id, subject, format));
    const std::filesystem::path folder = engine.data_dir / "exports";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return unexpected(export_io_error("could not create " + folder.string(), ec));

    const std::string file_name = safe_export_file_name(built.file_name);
    const std::filesystem::path path = folder / file_name;
    {
        errno = 0;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (out) out.write(built.content.data(), static_cast<std::streamsize>(built.content.size()));
        if (out) out.close();
        if (!out) {
            const int err = errno != 0 ? errno : EIO;
            return unexpected(export_io_error("could not write " + path.string(),
                                              std::error_code(err, std::generic_category())));
        }
    }
    ExportFile file;
    file.file_name = file_name;
    file.mime = std::move(built.mime);
    file.path = path.string();
    if (built.binary) {
        file.content = netkit::base64_encode(built.content);
        file.encoding = "base64";
    } else {
        file.content = std::move(built.content);
        file.encoding = "utf8";
    }
    return file;
}

}  // namespace vorlaquin::engine
