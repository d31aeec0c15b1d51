#include "vorlaquin/engine/wire/creative_commands.hpp"

#include "action_codecs.hpp"
#include "vorlaquin/engine/wire/screenshot_targets.hpp"

namespace vorlaquin::engine::detail {

namespace {

using wire::field;
constexpr auto kRequired = wire::Presence::required;

constexpr wire::FieldSpec kReviewAppsAdd[] = {
    field<&ReviewAppsAdd::store>("store", kRequired),
    field<&ReviewAppsAdd::app_id>("appId", kRequired),
    field<&ReviewAppsAdd::name>("name", kRequired),
    field<&ReviewAppsAdd::developer>("developer"),
    field<&ReviewAppsAdd::icon_url>("iconUrl"),
};
constexpr wire::FieldSpec kReviewAppsRemove[] = {
    field<&ReviewAppsRemove::store>("store", kRequired),
    field<&ReviewAppsRemove::app_id>("appId", kRequired),
};
constexpr wire::FieldSpec kReviewAppsFetch[] = {
    field<&ReviewAppsFetch::store>("store", kRequired),
    field<&ReviewAppsFetch::country>("country", kRequired),
    field<&ReviewAppsFetch::app_ids>("appIds"),
    field<&ReviewAppsFetch::against_project_id>("againstProjectId"),
};
constexpr wire::FieldSpec kCreativeSave[] = {
    field<&CreativeSave::project_id>("projectId", kRequired),
    field<&CreativeSave::captions>("captions", kRequired),
    field<&CreativeSave::event>("event", kRequired),
};
constexpr wire::FieldSpec kScreenshotsSave[] = {
    field<&ScreenshotsSave::project_id>("projectId", kRequired),
    field<&ScreenshotsSave::design>("design", kRequired),
    field<&ScreenshotsSave::revision>("revision"),
};
constexpr wire::FieldSpec kScreenshotsHeadings[] = {
    field<&ScreenshotsHeadings::project_id>("projectId", kRequired),
    field<&ScreenshotsHeadings::slide_id>("slideId"),
    field<&ScreenshotsHeadings::overwrite>("overwrite"),
    field<&ScreenshotsHeadings::directions>("directions"),
    field<&ScreenshotsHeadings::ai>("ai"),
};
constexpr wire::FieldSpec kScreenshotsTranslate[] = {
    field<&ScreenshotsTranslate::project_id>("projectId", kRequired),
    field<&ScreenshotsTranslate::locales>("locales"),
    field<&ScreenshotsTranslate::ai>("ai"),
};
constexpr wire::FieldSpec kScreenshotsUpload[] = {
    field<&ScreenshotsUpload::project_id>("projectId", kRequired),
    field<&ScreenshotsUpload::dry_run>("dryRun"),
    field<&ScreenshotsUpload::locales>("locales"),
};
constexpr wire::FieldSpec kScreenshotsSlideSet[] = {
    field<&ScreenshotsSlideSet::project_id>("projectId", kRequired),
    field<&ScreenshotsSlideSet::slide_id>("slideId"),
    field<&ScreenshotsSlideSet::locale>("locale"),
    field<&ScreenshotsSlideSet::heading>("heading"),
    field<&ScreenshotsSlideSet::subheading>("subheading"),
    field<&ScreenshotsSlideSet::plain>("plain"),
    field<&ScreenshotsSlideSet::plain_device>("plainDevice"),
    field<&ScreenshotsSlideSet::layout>("layout"),
    field<&ScreenshotsSlideSet::template_id>("template"),
    field<&ScreenshotsSlideSet::bullets>("bullets"),
    field<&ScreenshotsSlideSet::quote>("quote"),
    field<&ScreenshotsSlideSet::chips>("chips"),
    field<&ScreenshotsSlideSet::badge>("badge"),
    field<&ScreenshotsSlideSet::detail>("detail"),
    field<&ScreenshotsSlideSet::style>("style"),
    field<&ScreenshotsSlideSet::device>("device"),
    field<&ScreenshotsSlideSet::notification>("notification"),
    field<&ScreenshotsSlideSet::clear_notification>("clearNotification"),
    field<&ScreenshotsSlideSet::boxes>("boxes"),
    field<&ScreenshotsSlideSet::list>("list"),
};
constexpr wire::FieldSpec kScreenshotsSlidesArrange[] = {
    field<&ScreenshotsSlidesArrange::project_id>("projectId", kRequired),
    field<&ScreenshotsSlidesArrange::device>("device"),
    field<&ScreenshotsSlidesArrange::own>("own"),
    field<&ScreenshotsSlidesArrange::order>("order"),
};
constexpr wire::FieldSpec kScreenshotsThemeSet[] = {
    field<&ScreenshotsThemeSet::project_id>("projectId", kRequired),
    field<&ScreenshotsThemeSet::theme>("theme"),
    field<&ScreenshotsThemeSet::devices>("devices"),
    field<&ScreenshotsThemeSet::landscape>("landscape"),
    field<&ScreenshotsThemeSet::style_theme>("styleTheme"),
    field<&ScreenshotsThemeSet::template_id>("template"),
};
constexpr wire::FieldSpec kCreativeGenerate[] = {
    field<&CreativeGenerate::project_id>("projectId", kRequired),
    field<&CreativeGenerate::captions>("captions"),
    field<&CreativeGenerate::event>("event"),
    field<&CreativeGenerate::directions>("directions"),
    field<&CreativeGenerate::ai>("ai"),
};

}  // namespace

std::span<const PayloadCodec> creative_codecs() {
    // The image-import and render tables live with their payload types.
    static const PayloadCodec codecs[] = {
        codec<ReviewAppsAdd, kReviewAppsAdd>(),
        codec<ReviewAppsRemove, kReviewAppsRemove>(),
        codec<ReviewAppsFetch, kReviewAppsFetch>(),
        codec<CreativeSave, kCreativeSave>(),
        codec<ScreenshotsSave, kScreenshotsSave>(),
        codec<ScreenshotsHeadings, kScreenshotsHeadings>(),
        codec<ScreenshotsTranslate, kScreenshotsTranslate>(),
        codec<ScreenshotsUpload, kScreenshotsUpload>(),
        codec<ScreenshotsSlideSet, kScreenshotsSlideSet>(),
        codec<ScreenshotsSlidesArrange, kScreenshotsSlidesArrange>(),
        codec<ScreenshotsThemeSet, kScreenshotsThemeSet>(),
        codec<CreativeGenerate, kCreativeGenerate>(),
        codec<ScreenshotsImageImport>(screenshots_image_import_spec()),
        codec<ScreenshotsRender>(screenshots_render_spec()),
    };
    return codecs;
}

}  // namespace vorlaquin::engine::detail
