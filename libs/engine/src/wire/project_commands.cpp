#include "vorlaquin/engine/wire/project_commands.hpp"

#include "action_codecs.hpp"

namespace vorlaquin::engine::detail {

namespace {

using wire::field;
constexpr auto kRequired = wire::Presence::required;
constexpr auto kOptional = wire::Presence::optional;

constexpr wire::FieldSpec kProjectAdd[] = {
    field<&ProjectAdd::store>("store", kRequired),
    field<&ProjectAdd::app_id_or_url>("appIdOrUrl", kRequired),
    field<&ProjectAdd::kind>("kind", kRequired),
    field<&ProjectAdd::folder_id>("folderId"),
    field<&ProjectAdd::markets>("markets"),
    field<&ProjectAdd::brief>("brief"),
    field<&ProjectAdd::main_locale>("mainLocale"),
    field<&ProjectAdd::ai>("ai"),
};
constexpr wire::FieldSpec kProjectLink[] = {
    field<&ProjectLink::id>("id", kRequired),
    field<&ProjectLink::app_id_or_url>("appIdOrUrl", kRequired),
    field<&ProjectLink::kind>("kind", kRequired),
};
constexpr wire::FieldSpec kProjectAddAll[] = {
    field<&ProjectAddAll::store>("store", kRequired),
};
constexpr wire::FieldSpec kProjectBrainstorm[] = {
    field<&ProjectBrainstorm::store>("store", kRequired),
    field<&ProjectBrainstorm::brief>("brief", kRequired),
    field<&ProjectBrainstorm::markets>("markets"),
};
constexpr wire::FieldSpec kProjectUpdate[] = {
    field<&ProjectUpdate::id>("id", kRequired), field<&ProjectUpdate::name>("name"),
    field<&ProjectUpdate::brief>("brief"),      field<&ProjectUpdate::auto_check>("autoCheck"),
    field<&ProjectUpdate::kind>("kind"),
};
constexpr wire::FieldSpec kProjectMarkets[] = {
    field<&ProjectMarkets::id>("id", kRequired),
    field<&ProjectMarkets::markets>("markets", kRequired),
};
constexpr wire::FieldSpec kProjectMove[] = {
    field<&ProjectMove::id>("id", kRequired),
    field<&ProjectMove::folder_id>("folderId", kOptional),
    field<&ProjectMove::before_id>("beforeId"),
};
constexpr wire::FieldSpec kProjectRemove[] = {field<&ProjectRemove::id>("id", kRequired)};
constexpr wire::FieldSpec kProjectResync[] = {field<&ProjectResync::id>("id", kRequired)};
constexpr wire::FieldSpec kProjectPair[] = {
    field<&ProjectPair::id>("id", kRequired),
    field<&ProjectPair::other_id>("otherId", kRequired),
};
constexpr wire::FieldSpec kProjectUnpair[] = {field<&ProjectUnpair::id>("id", kRequired)};
constexpr wire::FieldSpec kProjectPairDismiss[] = {
    field<&ProjectPairDismiss::id>("id", kRequired),
    field<&ProjectPairDismiss::other_id>("otherId", kRequired),
};
constexpr wire::FieldSpec kFolderCreate[] = {field<&FolderCreate::name>("name", kRequired)};
constexpr wire::FieldSpec kFolderRename[] = {
    field<&FolderRename::id>("id", kRequired),
    field<&FolderRename::name>("name", kRequired),
};
constexpr wire::FieldSpec kFolderRemove[] = {field<&FolderRemove::id>("id", kRequired)};

constexpr wire::FieldSpec kKeywordAdd[] = {
    field<&KeywordAdd::project_id>("projectId", kRequired),
    field<&KeywordAdd::label>("label", kRequired),
    field<&KeywordAdd::localize>("localize", kRequired),
    field<&KeywordAdd::section>("section", kRequired),
    field<&KeywordAdd::market>("market"),
};
constexpr wire::FieldSpec kKeywordUpdate[] = {
    field<&KeywordUpdate::id>("id", kRequired),
    field<&KeywordUpdate::label>("label", kRequired),
};
constexpr wire::FieldSpec kKeywordHide[] = {
    field<&KeywordHide::id>("id", kRequired),
    field<&KeywordHide::hidden>("hidden", kRequired),
};
constexpr wire::FieldSpec kKeywordRemove[] = {field<&KeywordRemove::id>("id", kRequired)};
constexpr wire::FieldSpec kKeywordAvoid[] = {
    field<&KeywordAvoid::project_id>("projectId", kRequired),
    field<&KeywordAvoid::phrase>("phrase", kRequired),
    field<&KeywordAvoid::note>("note"),
    field<&KeywordAvoid::remove>("remove"),
};
constexpr wire::FieldSpec kKeywordLocalize[] = {
    field<&KeywordLocalize::id>("id", kRequired),
    field<&KeywordLocalize::markets>("markets"),
};
constexpr wire::FieldSpec kKeywordsSuggest[] = {
    field<&KeywordsSuggest::project_id>("projectId", kRequired),
    field<&KeywordsSuggest::count>("count"),
    field<&KeywordsSuggest::hint>("hint"),
};
constexpr wire::FieldSpec kTermSet[] = {
    field<&TermSet::keyword_id>("keywordId", kRequired),
    field<&TermSet::market>("market", kRequired),
    field<&TermSet::phrase>("phrase", kRequired),
};
constexpr wire::FieldSpec kCheckRun[] = {
    field<&CheckRun::project_id>("projectId", kRequired),
    field<&CheckRun::markets>("markets"),
    field<&CheckRun::force>("force"),
};
constexpr wire::FieldSpec kSearchTermsRefresh[] = {
    field<&SearchTermsRefresh::project_id>("projectId", kRequired),
    field<&SearchTermsRefresh::days>("days"),
};
constexpr wire::FieldSpec kPopularityFetch[] = {
    field<&PopularityFetch::project_id>("projectId", kRequired),
    field<&PopularityFetch::markets>("markets"),
};

constexpr PayloadCodec kCodecs[] = {
    codec<ProjectAdd, kProjectAdd>(),
    codec<ProjectLink, kProjectLink>(),
    codec<ProjectAddAll, kProjectAddAll>(),
    codec<ProjectBrainstorm, kProjectBrainstorm>(),
    codec<ProjectUpdate, kProjectUpdate>(),
    codec<ProjectMarkets, kProjectMarkets>(),
    codec<ProjectMove, kProjectMove>(),
    codec<ProjectRemove, kProjectRemove>(),
    codec<ProjectResync, kProjectResync>(),
    codec<ProjectPair, kProjectPair>(),
    codec<ProjectUnpair, kProjectUnpair>(),
    codec<ProjectPairDismiss, kProjectPairDismiss>(),
    codec<FolderCreate, kFolderCreate>(),
    codec<FolderRename, kFolderRename>(),
    codec<FolderRemove, kFolderRemove>(),
    codec<KeywordAdd, kKeywordAdd>(),
    codec<KeywordUpdate, kKeywordUpdate>(),
    codec<KeywordHide, kKeywordHide>(),
    codec<KeywordRemove, kKeywordRemove>(),
    codec<KeywordAvoid, kKeywordAvoid>(),
    codec<KeywordLocalize, kKeywordLocalize>(),
    codec<KeywordsSuggest, kKeywordsSuggest>(),
    codec<TermSet, kTermSet>(),
    codec<CheckRun, kCheckRun>(),
    codec<SearchTermsRefresh, kSearchTermsRefresh>(),
    codec<PopularityFetch, kPopularityFetch>(),
};

}  // namespace

std::span<const PayloadCodec> project_codecs() {
    return kCodecs;
}

}  // namespace vorlaquin::engine::detail
