#include "vorlaquin/engine/wire/connection_commands.hpp"

#include "action_codecs.hpp"

namespace vorlaquin::engine::detail {

namespace {

using wire::field;
constexpr auto kRequired = wire::Presence::required;

constexpr wire::FieldSpec kConsoleConnect[] = {
    field<&ConsoleConnect::store>("store", kRequired),
    field<&ConsoleConnect::credentials>("credentials", kRequired),
};
constexpr wire::FieldSpec kConsoleTest[] = {
    field<&ConsoleTest::account_id>("accountId", kRequired),
};
constexpr wire::FieldSpec kConsoleDisconnect[] = {
    field<&ConsoleDisconnect::account_id>("accountId", kRequired),
};
constexpr wire::FieldSpec kConsolePackagesAdd[] = {
    field<&ConsolePackagesAdd::account_id>("accountId", kRequired),
    field<&ConsolePackagesAdd::package_name>("packageName", kRequired),
};
constexpr wire::FieldSpec kPopularityConnect[] = {
    field<&PopularityConnect::source>("source", kRequired),
    field<&PopularityConnect::credentials>("credentials", kRequired),
};
constexpr wire::FieldSpec kPopularityDisconnect[] = {
    field<&PopularityDisconnect::source>("source", kRequired),
};
constexpr wire::FieldSpec kJobStop[] = {
    field<&JobStop::job_id>("jobId", kRequired),
};
constexpr wire::FieldSpec kJobResume[] = {
    field<&JobResume::job_id>("jobId", kRequired),
    field<&JobResume::provider>("provider"),
};
constexpr wire::FieldSpec kSettingsSave[] = {
    field<&SettingsSave::settings>("settings", kRequired),
};
constexpr wire::FieldSpec kImportFile[] = {
    field<&ImportFile::path>("path", kRequired), field<&ImportFile::format>("format", kRequired),
    field<&ImportFile::folder_id>("folderId"),   field<&ImportFile::preview>("preview"),
    field<&ImportFile::project_id>("projectId"), field<&ImportFile::store>("store"),
};
constexpr wire::FieldSpec kExportBoard[] = {
    field<&ExportBoard::project_id>("projectId", kRequired),
    field<&ExportBoard::format>("format", kRequired),
};
constexpr wire::FieldSpec kExportHistory[] = {
    field<&ExportHistory::project_id>("projectId", kRequired),
    field<&ExportHistory::format>("format", kRequired),
};
constexpr wire::FieldSpec kAiSelect[] = {
    field<&AiSelect::provider>("provider", kRequired),
    field<&AiSelect::model>("model"),
    field<&AiSelect::path>("path"),
};
constexpr wire::FieldSpec kAiTest[] = {
    field<&AiTest::provider>("provider", kRequired),
};
constexpr wire::FieldSpec kAiKeySet[] = {
    field<&AiKeySet::provider>("provider", kRequired),
    field<&AiKeySet::key>("key", kRequired),
};
constexpr wire::FieldSpec kAiKeyClear[] = {
    field<&AiKeyClear::provider>("provider", kRequired),
};

constexpr PayloadCodec kCodecs[] = {
    codec<ConsoleConnect, kConsoleConnect>(),
    codec<ConsoleTest, kConsoleTest>(),
    codec<ConsoleDisconnect, kConsoleDisconnect>(),
    codec<ConsolePackagesAdd, kConsolePackagesAdd>(),
    codec<PopularityConnect, kPopularityConnect>(),
    codec<PopularityDisconnect, kPopularityDisconnect>(),
    codec<JobStop, kJobStop>(),
    codec<JobResume, kJobResume>(),
    codec<SettingsSave, kSettingsSave>(),
    codec<ImportFile, kImportFile>(),
    codec<ExportBoard, kExportBoard>(),
    codec<ExportHistory, kExportHistory>(),
    codec<AiSelect, kAiSelect>(),
    codec<AiTest, kAiTest>(),
    codec<AiKeySet, kAiKeySet>(),
    codec<AiKeyClear, kAiKeyClear>(),
};

}  // namespace

std::span<const PayloadCodec> connection_codecs() {
    return kCodecs;
}

}  // namespace vorlaquin::engine::detail
