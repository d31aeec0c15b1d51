#include "vorlaquin/engine/wire/optimizer_commands.hpp"

#include "action_codecs.hpp"

namespace vorlaquin::engine::detail {

namespace {

using wire::field;
constexpr auto kRequired = wire::Presence::required;

constexpr wire::FieldSpec kOptimizerStart[] = {
    field<&OptimizerStart::project_id>("projectId", kRequired),
    field<&OptimizerStart::locale>("locale", kRequired),
    field<&OptimizerStart::directions>("directions"),
    field<&OptimizerStart::ai>("ai"),
};
constexpr wire::FieldSpec kOptimizerMore[] = {
    field<&OptimizerMore::project_id>("projectId", kRequired),
    field<&OptimizerMore::count>("count", kRequired),
    field<&OptimizerMore::directions>("directions"),
};
constexpr wire::FieldSpec kOptimizerOptionAdd[] = {
    field<&OptimizerOptionAdd::project_id>("projectId", kRequired),
    field<&OptimizerOptionAdd::listing>("listing", kRequired),
    field<&OptimizerOptionAdd::label>("label"),
};
constexpr wire::FieldSpec kOptimizerOptionUpdate[] = {
    field<&OptimizerOptionUpdate::project_id>("projectId", kRequired),
    field<&OptimizerOptionUpdate::option_id>("optionId", kRequired),
    field<&OptimizerOptionUpdate::listing>("listing", kRequired),
};
constexpr wire::FieldSpec kOptimizerOptionRemove[] = {
    field<&OptimizerOptionRemove::project_id>("projectId", kRequired),
    field<&OptimizerOptionRemove::option_id>("optionId", kRequired),
};
constexpr wire::FieldSpec kOptimizerChoose[] = {
    field<&OptimizerChoose::project_id>("projectId", kRequired),
    field<&OptimizerChoose::option_id>("optionId", kRequired),
    field<&OptimizerChoose::core_phrases>("corePhrases", kRequired),
};
constexpr wire::FieldSpec kOptimizerLocalize[] = {
    field<&OptimizerLocalize::project_id>("projectId", kRequired),
    field<&OptimizerLocalize::locales>("locales"),
    field<&OptimizerLocalize::directions>("directions"),
    field<&OptimizerLocalize::remaining>("remaining"),
    field<&OptimizerLocalize::scope>("scope"),
    field<&OptimizerLocalize::redo_edited>("redoEdited"),
};
constexpr wire::FieldSpec kOptimizerLocaleSet[] = {
    field<&OptimizerLocaleSet::project_id>("projectId", kRequired),
    field<&OptimizerLocaleSet::locale>("locale", kRequired),
    field<&OptimizerLocaleSet::fields>("fields", kRequired),
};
constexpr wire::FieldSpec kOptimizerLocalePick[] = {
    field<&OptimizerLocalePick::project_id>("projectId", kRequired),
    field<&OptimizerLocalePick::locale>("locale", kRequired),
    field<&OptimizerLocalePick::keyword>("keyword", kRequired),
    field<&OptimizerLocalePick::phrase>("phrase", kRequired),
};
constexpr wire::FieldSpec kOptimizerClear[] = {
    field<&OptimizerClear::project_id>("projectId", kRequired),
};
constexpr wire::FieldSpec kOptimizerReview[] = {
    field<&OptimizerReview::project_id>("projectId", kRequired),
    field<&OptimizerReview::parts>("parts"),
};
constexpr wire::FieldSpec kOptimizerReviewUndo[] = {
    field<&OptimizerReviewUndo::project_id>("projectId", kRequired),
    field<&OptimizerReviewUndo::change_id>("changeId", kRequired),
};
constexpr wire::FieldSpec kOptimizerUndo[] = {
    field<&OptimizerUndo::project_id>("projectId", kRequired),
};
constexpr wire::FieldSpec kOptimizerRedo[] = {
    field<&OptimizerRedo::project_id>("projectId", kRequired),
};
constexpr wire::FieldSpec kOptimizerNameUpload[] = {
    field<&OptimizerNameUpload::project_id>("projectId", kRequired),
    field<&OptimizerNameUpload::locale>("locale", kRequired),
    field<&OptimizerNameUpload::name>("name", kRequired),
};
constexpr wire::FieldSpec kOptimizerPublish[] = {
    field<&OptimizerPublish::project_id>("projectId", kRequired),
    field<&OptimizerPublish::version_string>("versionString"),
    field<&OptimizerPublish::locales>("locales"),
    field<&OptimizerPublish::fields>("fields"),
};
constexpr wire::FieldSpec kOptimizerCopySet[] = {
    field<&OptimizerCopySet::project_id>("projectId", kRequired),
    field<&OptimizerCopySet::description>("description"),
    field<&OptimizerCopySet::promotional_text>("promotionalText"),
    field<&OptimizerCopySet::publish_description>("publishDescription"),
    field<&OptimizerCopySet::publish_promotional_text>("publishPromotionalText"),
    field<&OptimizerCopySet::target_phrases>("targetPhrases"),
};
constexpr wire::FieldSpec kOptimizerLinksSet[] = {
    field<&OptimizerLinksSet::project_id>("projectId", kRequired),
    field<&OptimizerLinksSet::whats_new>("whatsNew"),
    field<&OptimizerLinksSet::marketing_url>("marketingUrl"),
    field<&OptimizerLinksSet::support_url>("supportUrl"),
    field<&OptimizerLinksSet::privacy_url>("privacyUrl"),
    field<&OptimizerLinksSet::contact_email>("contactEmail"),
    field<&OptimizerLinksSet::all_languages>("allLanguages"),
    field<&OptimizerLinksSet::publish>("publish"),
};
constexpr wire::FieldSpec kOptimizerCopyRewrite[] = {
    field<&OptimizerCopyRewrite::project_id>("projectId", kRequired),
    field<&OptimizerCopyRewrite::fields>("fields"),
    field<&OptimizerCopyRewrite::directions>("directions"),
    field<&OptimizerCopyRewrite::ai>("ai"),
};
constexpr wire::FieldSpec kOptimizerExport[] = {
    field<&OptimizerExport::project_id>("projectId", kRequired),
    field<&OptimizerExport::format>("format", kRequired),
};

constexpr PayloadCodec kCodecs[] = {
    codec<OptimizerStart, kOptimizerStart>(),
    codec<OptimizerMore, kOptimizerMore>(),
    codec<OptimizerOptionAdd, kOptimizerOptionAdd>(),
    codec<OptimizerOptionUpdate, kOptimizerOptionUpdate>(),
    codec<OptimizerOptionRemove, kOptimizerOptionRemove>(),
    codec<OptimizerChoose, kOptimizerChoose>(),
    codec<OptimizerLocalize, kOptimizerLocalize>(),
    codec<OptimizerLocaleSet, kOptimizerLocaleSet>(),
    codec<OptimizerLocalePick, kOptimizerLocalePick>(),
    codec<OptimizerClear, kOptimizerClear>(),
    codec<OptimizerReview, kOptimizerReview>(),
    codec<OptimizerReviewUndo, kOptimizerReviewUndo>(),
    codec<OptimizerUndo, kOptimizerUndo>(),
    codec<OptimizerRedo, kOptimizerRedo>(),
    codec<OptimizerNameUpload, kOptimizerNameUpload>(),
    codec<OptimizerPublish, kOptimizerPublish>(),
    codec<OptimizerCopySet, kOptimizerCopySet>(),
    codec<OptimizerLinksSet, kOptimizerLinksSet>(),
    codec<OptimizerCopyRewrite, kOptimizerCopyRewrite>(),
    codec<OptimizerExport, kOptimizerExport>(),
};

}  // namespace

std::span<const PayloadCodec> optimizer_codecs() {
    return kCodecs;
}

}  // namespace vorlaquin::engine::detail
