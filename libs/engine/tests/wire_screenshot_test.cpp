#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "action_test_support.hpp"
#include "vorlaquin/engine/wire/record.hpp"
#include "vorlaquin/engine/wire/screenshot_design.hpp"
#include "vorlaquin/testkit/paths.hpp"

namespace vorlaquin::engine {
namespace {

using testing::decoded;
using testing::error_of;
using testing::ErrorCase;
using testing::parse;
using wire::decode;
using wire::parse_value;
using wire::to_text;
using wire::Value;

constexpr std::string_view kAllLayouts =
    "`centered`, `bleed`, `zoomed`, `duo`, `tilted`, `large`, `screen_only`, `heading_below`, "
    "`heading_beside`, `tilted_duo`, `trio`, `before_after`, `fold`, `phone_watch`, "
    "`watch_only`, `zoom_detail`, `detail_card`, `picture`, `panorama_start`, `panorama_end`, "
    "`review`, `checklist`, `badge`, `chips`, `art_heading_phone`, `art_centered_heading`, "
    "`art_three_phones`, `art_icon_heading`, `art_name_two_screens`, `art_large_heading`, "
    "`art_screen_heading`, `art_heading_landscape`";
constexpr std::string_view kAllDevices =
    "`iphone`, `iphone_65`, `iphone_63`, `iphone_duo`, `ipad`, `ipad_129`, `ipad_11`, `mac`, "
    "`watch`, `header`, `search_result`, `phone`, `tablet`, `feature`";

TEST(WireScreenshotTheme, DefaultsFillWhatIsLeftOut) {
    EXPECT_EQ(decoded<ScreenshotTheme>("{}"), default_screenshot_theme());
    EXPECT_EQ(decoded<ScreenshotTheme>("[]"), default_screenshot_theme());

    ScreenshotTheme black = default_screenshot_theme();
    black.background = "#000000";
    EXPECT_EQ(decoded<ScreenshotTheme>(R"({"background":"#000000"})"), black);
    EXPECT_EQ(decoded<ScreenshotTheme>(R"({"background":"#000000"})").background_end, "#344054");

    auto flat = decoded<ScreenshotTheme>(R"({"backgroundEnd":null})");
    EXPECT_EQ(flat.background_end, std::nullopt);
    EXPECT_EQ(flat.background, "#101828");
    EXPECT_EQ(to_text(write(flat)),
              R"({"background":"#101828","backgroundEnd":null,"backgroundAngle":180,)"
              R"("textColor":"#ffffff","accent":"#fdb022","font":"inter","caps":false,)"
              R"("position":"top","frame":"dark","layout":"centered","textSize":100})");

    auto loose = decoded<ScreenshotTheme>(
        R"({"textSize":400,"font":"comic","textColor":"red","styleTheme":1,"frame":{"light":{}}})");
    EXPECT_EQ(loose.text_size, 400);
    EXPECT_EQ(loose.font, "comic");
    EXPECT_EQ(loose.frame, FrameStyle::light);
    EXPECT_EQ(decoded<ScreenshotTheme>(R"({"backgroundAngle":65535})").background_angle, 65535);
}

TEST(WireScreenshotTheme, ErrorTexts) {
    const ErrorCase cases[] = {
        {R"({"backgroundAngle":180.0})", "invalid type: floating point `180.0`, expected u16"},
        {R"({"backgroundAngle":-90})", "invalid value: integer `-90`, expected u16"},
        {R"({"textSize":65536})", "invalid value: integer `65536`, expected u16"},
        {R"({"caps":1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"caps":null})", "invalid type: null, expected a boolean"},
        {R"({"background":null})", "invalid type: null, expected a string"},
        {R"({"position":"Top"})", "unknown variant `Top`, expected `top` or `bottom`"},
        {R"({"frame":"glass"})",
         "unknown variant `glass`, expected one of `none`, `dark`, `light`"},
        {R"({"frame":{"light":1}})", "invalid type: integer `1`, expected unit"},
        {R"({"frame":{}})", "invalid value: map, expected map with a single key"},
        {R"({"layout":3})", "invalid type: integer `3`, expected string or map"},
        {R"({"layout":"grid"})",
         "unknown variant `grid`, expected one of " + std::string(kAllLayouts)},
        {R"({"background":"#000","background":"#000"})", "duplicate field `background`"},
        {R"(null)", "invalid type: null, expected struct ScreenshotTheme"},
        {R"(["a",null,1,"b","c","d",false,"top","dark","duo",1,"x"])",
         "invalid length 12, expected 11 elements in sequence"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of<ScreenshotTheme>(c.text), c.expected) << c.text;
}

TEST(WireScreenshotTheme, PartialThemeOverlaysTheCurrentOne) {
    ScreenshotTheme current = default_screenshot_theme();
    current.font = "barlow";
    auto flat = overlay_theme(current, parse(R"({"backgroundEnd":null,"caps":true})"));
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->background_end, std::nullopt);
    EXPECT_TRUE(flat->caps);
    EXPECT_EQ(flat->font, "barlow");
    EXPECT_EQ(overlay_theme(current, parse(R"({"caps":null})")).error(),
              "The theme fields are not valid: invalid type: null, expected a boolean");
}

TEST(WireSlideParts, LayerAndCrop) {
    EXPECT_EQ(decoded<DeviceLayer>("{}"), DeviceLayer{});
    EXPECT_EQ(decoded<DeviceLayer>("[]").scale, 100);
    EXPECT_EQ(decoded<CropRect>("[]"), (CropRect{10, 15, 60, 30}));
    EXPECT_EQ(decoded<DeviceLayer>(R"({"scale":40,"x":-60,"X":5})"),
              (DeviceLayer{-60, 0, 40, 0, 0}));
    EXPECT_EQ(decoded<CropRect>(R"({"x":95,"width":60})"), (CropRect{95, 15, 60, 30}));
    const ErrorCase layer_cases[] = {
        {R"({"scale":-40})", "invalid value: integer `-40`, expected u16"},
        {R"({"x":40000})", "invalid value: integer `40000`, expected i16"},
        {R"({"rotation":10.0})", "invalid type: floating point `10.0`, expected i16"},
        {R"({"y":1,"y":1})", "duplicate field `y`"},
        {R"([1,2,3,4,5,6])", "invalid length 6, expected 5 elements in sequence"},
        {R"("x")", "invalid type: string \"x\", expected struct DeviceLayer"},
    };
    for (const auto& c : layer_cases) EXPECT_EQ(error_of<DeviceLayer>(c.text), c.expected);
    const ErrorCase crop_cases[] = {
        {R"({"x":300})", "invalid value: integer `300`, expected u8"},
        {R"({"x":12.5})", "invalid type: floating point `12.5`, expected u8"},
        {R"({"x":1e2})", "invalid type: floating point `100.0`, expected u8"},
        {R"([1,2,3,4,5])", "invalid length 5, expected 4 elements in sequence"},
    };
    for (const auto& c : crop_cases) EXPECT_EQ(error_of<CropRect>(c.text), c.expected);

    EXPECT_EQ(to_text(write(DeviceLayer{})), R"({"x":0,"y":0,"scale":100,"rotation":0})");
    EXPECT_EQ(to_text(write(DeviceLayer{1, 2, 3, 4, -5})),
              R"({"x":1,"y":2,"scale":3,"rotation":4,"backRotation":-5})");
}

TEST(WireSlideParts, CardAndQuote) {
    EXPECT_EQ(decoded<NotificationCard>("{}"), NotificationCard{});
    EXPECT_EQ(decoded<NotificationCard>("[]").width, 86);
    EXPECT_EQ(decoded<ReviewQuote>("[]").stars, 5);
    EXPECT_EQ(decoded<ReviewQuote>(R"({"stars":0})").stars, 0);
    EXPECT_EQ(decoded<NotificationCard>(R"({"style":{"android":null}})").style,
              NotificationStyle::android);
    EXPECT_EQ(decoded<NotificationCard>(R"({"icon":null,"appname":"x"})"), NotificationCard{});
    const ErrorCase card_cases[] = {
        {R"({"style":"iOS"})", "unknown variant `iOS`, expected `ios` or `android`"},
        {R"({"style":1})", "invalid type: integer `1`, expected string or map"},
        {R"({"style":null})", "invalid type: null, expected string or map"},
        {R"({"title":null})", "invalid type: null, expected a string"},
        {R"({"y":-1})", "invalid value: integer `-1`, expected u16"},
        {R"([null])", "invalid type: null, expected string or map"},
        {R"(["ios","a","b","c",null,1,2,3])", "invalid length 8, expected 7 elements in sequence"},
    };
    for (const auto& c : card_cases) EXPECT_EQ(error_of<NotificationCard>(c.text), c.expected);
    EXPECT_EQ(error_of<ReviewQuote>(R"({"stars":4.5})"),
              "invalid type: floating point `4.5`, expected u8");
    EXPECT_EQ(error_of<ReviewQuote>(R"({"stars":300})"),
              "invalid value: integer `300`, expected u8");

    NotificationCard card;
    card.title = "Hi";
    EXPECT_EQ(
        to_text(write(card)),
        R"({"style":"ios","appName":"","title":"Hi","body":"","icon":null,"y":40,"width":86})");
    EXPECT_EQ(decoded<NotificationCard>(to_text(write(card))), card);
}

TEST(WireSlideParts, StyleAndBoxes) {
    EXPECT_EQ(decoded<SlideStyle>("{}"), SlideStyle{});
    EXPECT_EQ(decoded<SlideStyle>("[]"), SlideStyle{});
    EXPECT_EQ(decoded<SlideStyle>(R"({"background":null,"layout":null,"BackgroundDim":9})"),
              SlideStyle{});
    auto three = decoded<SlideStyle>(R"(["#aabbcc","#ddeeff",90])");
    EXPECT_EQ(three.background, "#aabbcc");
    EXPECT_EQ(three.background_angle, 90);
    EXPECT_EQ(three.text_color, std::nullopt);
    EXPECT_EQ(decoded<SlideStyle>(R"({"backgroundDim":200})").background_dim, 200);

    const ErrorCase style_cases[] = {
        {R"(["a","b",1,"c",2,"duo","d","e",3,4])",
         "invalid length 10, expected 9 elements in sequence"},
        {R"({"backgroundDim":256})", "invalid value: integer `256`, expected u8"},
        {R"({"backgroundDim":-1})", "invalid value: integer `-1`, expected u8"},
        {R"({"backgroundAngle":90.5})", "invalid type: floating point `90.5`, expected u16"},
        {R"({"textSize":"120"})", "invalid type: string \"120\", expected u16"},
        {R"({"background":5})", "invalid type: integer `5`, expected a string"},
        {R"({"accent":"#fff","accent":"#fff"})", "duplicate field `accent`"},
        {R"({"layout":"grid"})",
         "unknown variant `grid`, expected one of " + std::string(kAllLayouts)},
    };
    for (const auto& c : style_cases) EXPECT_EQ(error_of<SlideStyle>(c.text), c.expected);

    EXPECT_EQ(decoded<SlideBox>("{}"), SlideBox{});
    EXPECT_EQ(decoded<SlideBox>("[]"), SlideBox{});
    auto image = decoded<SlideBox>(R"(["logo","image"])");
    EXPECT_EQ(image.kind, BoxKind::image);
    EXPECT_EQ(image.id, "logo");
    EXPECT_EQ(decoded<SlideBox>(R"({"kind":{"image":{}},"x":1200,"weight":400,"size":0})").x, 1200);
    const ErrorCase box_cases[] = {
        {R"({"width":1,"width":1})", "duplicate field `width`"},
        {R"({"kind":"Image"})", "unknown variant `Image`, expected `text` or `image`"},
        {R"({"align":"justify"})",
         "unknown variant `justify`, expected one of `left`, `center`, `right`"},
        {R"({"text":null})", "invalid type: null, expected a string"},
        {R"({"x":70000})", "invalid value: integer `70000`, expected u16"},
        {R"({"size":60.5})", "invalid type: floating point `60.5`, expected u16"},
        {R"(["id","text",1,2,3,4,"t",5,null,6,"left",null,7])",
         "invalid length 13, expected 12 elements in sequence"},
        {R"(true)", "invalid type: boolean `true`, expected struct SlideBox"},
    };
    for (const auto& c : box_cases) EXPECT_EQ(error_of<SlideBox>(c.text), c.expected);
    EXPECT_EQ(error_of<std::vector<SlideBox>>("{}"), "invalid type: map, expected a sequence");
}

TEST(WireSlideParts, PartialEditsOverlayTheCurrentRecord) {
    DeviceLayer layer{5, 6, 100, 0, 0};
    EXPECT_EQ(*overlay_partial("device", layer, parse(R"({"scale":120})")),
              (DeviceLayer{5, 6, 120, 0, 0}));
    EXPECT_EQ(overlay_partial("device", layer, parse(R"({"backRotation":7})"))->back_rotation, 7);
    EXPECT_EQ(*overlay_partial("device", layer, Value::null()), layer);
    EXPECT_EQ(overlay_partial("device", layer, parse("[1]")).error(),
              "device must be an object of device fields");
    EXPECT_EQ(overlay_partial("device", layer, parse(R"({"zoom":1})")).error(),
              "Unknown device field \"zoom\".");
    EXPECT_EQ(overlay_partial("device", layer, parse(R"({"scale":-1})")).error(),
              "The device fields are not valid: invalid value: integer `-1`, expected u16");
    EXPECT_EQ(overlay_partial("detail", CropRect{}, parse(R"({"width":20})"))->width, 20);
    EXPECT_EQ(overlay_partial("notification", NotificationCard{}, parse(R"({"icon":"i"})"))->icon,
              SourceImageId("i"));
    EXPECT_EQ(overlay_partial("quote", ReviewQuote{}, parse(R"({"stars":"5"})")).error(),
              "The quote fields are not valid: invalid type: string \"5\", expected u8");
}

TEST(WireScreenshotSlide, DefaultsAndForms) {
    ScreenshotSlide empty;
    EXPECT_EQ(decoded<ScreenshotSlide>("{}"), empty);
    EXPECT_EQ(decoded<ScreenshotSlide>("[]"), empty);
    EXPECT_EQ(empty.device.scale, 100);
    auto two = decoded<ScreenshotSlide>(R"(["s1","Hello"])");
    EXPECT_EQ(two.id, "s1");
    EXPECT_EQ(two.heading, "Hello");
    auto nulls = decoded<ScreenshotSlide>(
        R"({"quote":null,"detail":null,"notification":null,"layout":"duo"})");
    EXPECT_EQ(nulls, empty);

    auto images = decoded<ScreenshotSlide>(R"({"images":{"iphone":"a","ipad":"b","iphone":"c"}})");
    EXPECT_EQ(images.images.at("iphone"), SourceImageId("c"));
    EXPECT_EQ(to_text(write(images)),
              R"({"id":"","heading":"","subheading":"","images":{"ipad":"b","iphone":"c"},)"
              R"("localeImages":{},"extraImages":{},"plain":false,"style":{"background":null,)"
              R"("backgroundEnd":null,"backgroundAngle":null,"textColor":null,"textSize":null,)"
              R"("layout":null},"device":{"x":0,"y":0,"scale":100,"rotation":0},)"
              R"("notification":null})");
}

TEST(WireScreenshotSlide, ErrorTexts) {
    const ErrorCase cases[] = {
        {R"({"style":null})", "invalid type: null, expected struct SlideStyle"},
        {R"({"device":null})", "invalid type: null, expected struct DeviceLayer"},
        {R"({"plain":1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"heading":null})", "invalid type: null, expected a string"},
        {R"({"heading":"a","heading":"a"})", "duplicate field `heading`"},
        {R"({"localeImages":{"de":"x"}})", "invalid type: string \"x\", expected a map"},
        {R"({"images":[]})", "invalid type: sequence, expected a map"},
        {R"({"images":{"iphone":7}})", "invalid type: integer `7`, expected a string"},
        {R"({"devicePlain":{"ipad":"yes"}})", "invalid type: string \"yes\", expected a boolean"},
        {R"({"chips":"a"})", "invalid type: string \"a\", expected a sequence"},
        {R"({"boxes":[{"id":"a","id":"b"}]})", "duplicate field `id`"},
        {R"(5)", "invalid type: integer `5`, expected struct ScreenshotSlide"},
        {R"(["","","",{},{},{},{},[],null,[],"",null,false,{},{},{},null,[],1])",
         "invalid length 19, expected 18 elements in sequence"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of<ScreenshotSlide>(c.text), c.expected) << c.text;
}

TEST(WireHeadingTranslation, FormsAndErrors) {
    EXPECT_EQ(decoded<HeadingTranslation>("{}"), HeadingTranslation{});
    auto two = decoded<HeadingTranslation>(R"(["Hallo","Hello"])");
    EXPECT_EQ(two.heading, "Hallo");
    EXPECT_EQ(two.source, "Hello");
    EXPECT_EQ(to_text(write(two)),
              R"({"heading":"Hallo","source":"Hello","subheading":"","noteTitle":"","noteBody":"",)"
              R"("sourceExtra":""})");

    auto design = decoded<ScreenshotDesign>(
        R"({"translations":{"de":{"s1":{"heading":"A"}},"fr":{},"de":{"s2":{"stars":5}}}})");
    ASSERT_EQ(design.translations.size(), 2u);
    EXPECT_EQ(design.translations.at("de").count("s1"), 0u);
    EXPECT_EQ(design.translations.at("de").count("s2"), 1u);
    EXPECT_TRUE(design.translations.at("fr").empty());

    const ErrorCase cases[] = {
        {R"({"quote":{}})", "invalid type: map, expected a string"},
        {R"({"boxes":{"b1":1}})", "invalid type: integer `1`, expected a string"},
        {R"({"source":"a","source":"b"})", "duplicate field `source`"},
        {R"(["1","2","3","4","5","6",[],[],"9","10","11",{},"13"])",
         "invalid length 13, expected 12 elements in sequence"},
        {R"(null)", "invalid type: null, expected struct HeadingTranslation"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of<HeadingTranslation>(c.text), c.expected);
    EXPECT_EQ(error_of<ScreenshotDesign>(R"({"translations":null})"),
              "invalid type: null, expected a map");
    EXPECT_EQ(error_of<ScreenshotDesign>(R"({"translations":{"de":[]}})"),
              "invalid type: sequence, expected a map");
}

TEST(WireScreenshotDesign, DefaultsAndForms) {
    EXPECT_EQ(decoded<ScreenshotDesign>("{}"), ScreenshotDesign{});
    EXPECT_EQ(decoded<ScreenshotDesign>("[]"), ScreenshotDesign{});
    EXPECT_EQ(decoded<ScreenshotDesign>(R"({"landscape":[],"deviceSlides":{},"fingerprint":1})"),
              ScreenshotDesign{});
    auto pair = decoded<ScreenshotDesign>(R"([{"caps":true},["iphone","iphone"]])");
    EXPECT_TRUE(pair.theme.caps);
    EXPECT_EQ(pair.devices, (std::vector{ScreenshotDevice::iphone, ScreenshotDevice::iphone}));

    auto lists = decoded<ScreenshotDesign>(
        R"({"deviceSlides":{"tablet":[],"ipad":[],"phone":[{}],"phone":[],"anything":[]}})");
    std::vector<std::string> keys;
    for (const auto& [k, v] : lists.device_slides) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"anything", "ipad", "phone", "tablet"}));
    EXPECT_TRUE(lists.device_slides.at("phone").empty());
    EXPECT_EQ(to_text(write(ScreenshotDesign{})).find("landscape"), std::string::npos);
}

TEST(WireScreenshotDesign, ErrorTexts) {
    const ErrorCase cases[] = {
        {R"({"theme":null})", "invalid type: null, expected struct ScreenshotTheme"},
        {R"({"devices":null})", "invalid type: null, expected a sequence"},
        {R"({"slides":[],"slides":[]})", "duplicate field `slides`"},
        {R"({"deviceSlides":null})", "invalid type: null, expected a map"},
        {R"({"deviceSlides":{"ipad":{}}})", "invalid type: map, expected a sequence"},
        {R"({"devices":["iphone_67"]})",
         "unknown variant `iphone_67`, expected one of " + std::string(kAllDevices)},
        {R"({"landscape":[" ipad"]})",
         "unknown variant ` ipad`, expected one of " + std::string(kAllDevices)},
        {R"({"devices":[0]})", "invalid type: integer `0`, expected string or map"},
        {R"({"devices":[{"watch":null,"mac":null}]})",
         "invalid value: map, expected map with a single key"},
        {R"({"slides":[{"style":null}]})", "invalid type: null, expected struct SlideStyle"},
        {R"(null)", "invalid type: null, expected struct ScreenshotDesign"},
        {R"([{},[],[],{},[],{},1])", "invalid length 7, expected 6 elements in sequence"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of<ScreenshotDesign>(c.text), c.expected) << c.text;
    EXPECT_EQ(decoded<ScreenshotDesign>(R"({"devices":[{"watch":{}}]})").devices.front(),
              ScreenshotDevice::watch);
}

TEST(WireScreenshotDesign, GoldenDesignIsWrittenBackByteForByte) {
    const std::string golden =
        testkit::read_source_file("libs/engine/tests/data/wire/golden_design.json");
    ASSERT_FALSE(golden.empty());
    auto design = decoded<ScreenshotDesign>(golden);
    EXPECT_EQ(design.slides.size(), 3u);
    EXPECT_EQ(design.devices.size(), 2u);
    EXPECT_EQ(design.translations.size(), 2u);
    EXPECT_EQ(design.landscape, std::vector{ScreenshotDevice::ipad});
    EXPECT_EQ(design.device_slides.at("ipad").size(), 1u);
    EXPECT_EQ(design.theme.background_end, std::nullopt);
    EXPECT_EQ(design.slides[1].boxes.size(), 2u);
    EXPECT_EQ(to_text(screenshot_design_to_value(design)), golden);
}

TEST(WireScreenshotTargets, ImportAndRenderPayloads) {
    auto read_import = [](std::string_view text) -> std::string {
        Value v = parse(text);
        ScreenshotsImageImport out;
        wire::Status st =
            v.is_array() ? wire::read_fields(wire::Reader(v), screenshots_image_import_spec(),
                                             std::span<const Value>(v.items()), &out)
                         : wire::read_record(wire::Reader(v), screenshots_image_import_spec(), out);
        if (!st) return st.error().message;
        return out.project_id + "|" + std::string(wire::wire_name(out.device)) + "|" +
               (out.slot ? std::string(wire::wire_name(*out.slot)) : "none");
    };
    EXPECT_EQ(read_import(R"(["1","/p.png","s1","ipad"])"), "1|ipad|none");
    EXPECT_EQ(
        read_import(R"({"projectId":"1","path":"p","slideId":"s","device":"mac","slot":"box"})"),
        "1|mac|box");
    EXPECT_EQ(read_import(R"({"projectId":"1","path":"p","slideId":"s"})"),
              "missing field `device`");
    EXPECT_EQ(read_import(R"(["1","p","s"])"),
              "invalid length 3, expected struct variant Action::ScreenshotsImageImport with 7 "
              "elements");
    EXPECT_EQ(
        read_import(R"({"projectId":"1","path":"p","slideId":"s","device":"ipad","slot":"top"})"),
        "unknown variant `top`, expected one of `screen`, `second`, `third`, `background`, "
        "`box`");

    Value empty = Value::array();
    ScreenshotsRender render;
    EXPECT_EQ(wire::read_fields(wire::Reader(empty), screenshots_render_spec(),
                                std::span<const Value>(), &render)
                  .error()
                  .message,
              "invalid length 0, expected struct variant Action::ScreenshotsRender with 1 element");
    EXPECT_EQ(parse_screenshot_device("ipad_129").value(), ScreenshotDevice::ipad_129);
    EXPECT_EQ(parse_layout_preset("art_heading_landscape").value(),
              LayoutPreset::art_heading_landscape);
    EXPECT_EQ(slide_style_field("backgroundDim"), 8u);
    EXPECT_EQ(slide_box_field("image"), 11u);
    EXPECT_EQ(notification_card_field("width"), 6u);
    EXPECT_EQ(screenshot_design_field("deviceSlides"), 5u);
    EXPECT_EQ(screenshot_theme_field("textSize"), 10u);
    EXPECT_EQ(slide_style_field("BackgroundDim"), std::nullopt);
}

}  // namespace
}  // namespace vorlaquin::engine
