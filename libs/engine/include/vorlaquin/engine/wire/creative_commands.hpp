// Payloads of the review-app, creative and screenshot commands (`review_apps.add` to
// `screenshots.render`, and `creative.generate`), variants of `Action` (action.hpp).
//
// The slide and theme edits carry their record patches as raw JSON values, kept exactly as sent:
// present members change, null members clear, absent members stay (see slide_parts.hpp and
// screenshot_theme.hpp for how they are laid over the design).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"
#include "vorlaquin/engine/wire/payload_records.hpp"
#include "vorlaquin/engine/wire/screenshot_design.hpp"
#include "vorlaquin/engine/wire/screenshot_targets.hpp"
#include "vorlaquin/engine/wire/screenshot_theme.hpp"
#include "vorlaquin/engine/wire/value.hpp"

namespace vorlaquin::engine {

struct ReviewAppsAdd {
    Store store = Store::apple;
    std::string app_id;
    std::string name;
    std::optional<std::string> developer;
    std::optional<std::string> icon_url;
    friend bool operator==(const ReviewAppsAdd&, const ReviewAppsAdd&) = default;
};
struct ReviewAppsRemove {
    Store store = Store::apple;
    std::string app_id;
    friend bool operator==(const ReviewAppsRemove&, const ReviewAppsRemove&) = default;
};
struct ReviewAppsFetch {
    Store store = Store::apple;
    std::string country;
    std::optional<std::vector<std::string>> app_ids;  // none: the first 10 saved apps
    std::optional<std::string> against_project_id;
    friend bool operator==(const ReviewAppsFetch&, const ReviewAppsFetch&) = default;
};

struct CreativeSave {
    std::string project_id;
    std::vector<std::string> captions;
    CreativeEvent event;
    friend bool operator==(const CreativeSave&, const CreativeSave&) = default;
};
struct CreativeGenerate {
    std::string project_id;
    std::optional<std::uint32_t> captions;  // how many; none: as many as the draft holds
    std::optional<bool> event;              // none: true
    std::optional<std::string> directions;
    std::optional<AiProviderId> ai;
    friend bool operator==(const CreativeGenerate&, const CreativeGenerate&) = default;
};

// The whole design, refused by the handler when `revision` is not the stored one.
struct ScreenshotsSave {
    std::string project_id;
    ScreenshotDesign design;
    std::optional<std::string> revision;
    friend bool operator==(const ScreenshotsSave&, const ScreenshotsSave&) = default;
};
struct ScreenshotsHeadings {
    std::string project_id;
    std::optional<std::string> slide_id;
    std::optional<bool> overwrite;
    std::optional<std::string> directions;
    std::optional<AiProviderId> ai;
    friend bool operator==(const ScreenshotsHeadings&, const ScreenshotsHeadings&) = default;
};
struct ScreenshotsTranslate {
    std::string project_id;
    std::optional<std::vector<std::string>> locales;
    std::optional<AiProviderId> ai;
    friend bool operator==(const ScreenshotsTranslate&, const ScreenshotsTranslate&) = default;
};
// The owner's go-ahead for an agent's upload is asked in the app, never carried here.
struct ScreenshotsUpload {
    std::string project_id;
    std::optional<bool> dry_run;
    std::optional<std::vector<std::string>> locales;
    friend bool operator==(const ScreenshotsUpload&, const ScreenshotsUpload&) = default;
};

// Edit one slide (or, without `slide_id`, add one at the end of a slide list).
struct ScreenshotsSlideSet {
    std::string project_id;
    std::optional<std::string> slide_id;
    std::optional<std::string> locale;
    std::optional<std::string> heading;
    std::optional<std::string> subheading;
    std::optional<bool> plain;
    std::optional<ScreenshotDevice> plain_device;
    std::optional<LayoutPreset> layout;
    std::optional<std::string> template_id;  // wire name `template`
    std::optional<std::vector<std::string>> bullets;
    std::optional<wire::Value> quote;  // patch of ReviewQuote
    std::optional<std::vector<std::string>> chips;
    std::optional<std::string> badge;
    std::optional<wire::Value> detail;        // patch of CropRect
    std::optional<wire::Value> style;         // patch of SlideStyle
    std::optional<wire::Value> device;        // patch of DeviceLayer
    std::optional<wire::Value> notification;  // patch of NotificationCard
    std::optional<bool> clear_notification;
    std::optional<std::vector<wire::Value>> boxes;  // box edits
    std::optional<ScreenshotDevice> list;
    friend bool operator==(const ScreenshotsSlideSet&, const ScreenshotsSlideSet&) = default;
};
struct ScreenshotsSlidesArrange {
    std::string project_id;
    std::optional<ScreenshotDevice> device;  // none: the main list
    std::optional<bool> own;
    std::optional<std::vector<std::string>> order;
    friend bool operator==(const ScreenshotsSlidesArrange&,
                           const ScreenshotsSlidesArrange&) = default;
};
struct ScreenshotsThemeSet {
    std::string project_id;
    std::optional<wire::Value> theme;  // patch of ScreenshotTheme
    std::optional<std::vector<ScreenshotDevice>> devices;
    std::optional<std::vector<ScreenshotDevice>> landscape;
    std::optional<std::string> style_theme;
    std::optional<std::string> template_id;  // wire name `template`
    friend bool operator==(const ScreenshotsThemeSet&, const ScreenshotsThemeSet&) = default;
};
// ScreenshotsImageImport and ScreenshotsRender: screenshot_targets.hpp.

}  // namespace vorlaquin::engine
