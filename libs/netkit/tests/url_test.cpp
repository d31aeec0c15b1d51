#include "vorlaquin/netkit/url.hpp"

#include <gtest/gtest.h>

namespace vorlaquin::netkit {
namespace {

TEST(UrlParts, ReadsAnySchemeAndResolvesDotSegments) {
    const std::pair<std::string_view, UrlParts> cases[] = {
        {"https://apps.apple.com/us/app/notes/id1?mt=8#top",
         {"https", "apps.apple.com", "/us/app/notes/id1", "mt=8"}},
        {"market://details?id=com.a.b&gl=DE", {"market", "details", "/", "id=com.a.b&gl=DE"}},
        {"http://play.google.com/store/x/../apps/details//",
         {"http", "play.google.com", "/store/apps/details//", ""}},
    };
    for (const auto& [text, parts] : cases) {
        const auto got = parse_url_parts(text);
        ASSERT_TRUE(got.has_value()) << text << ": " << got.error();
        EXPECT_EQ(*got, parts) << text;
    }
}

TEST(UrlParts, GivesTheParsersReasonForTextThatIsNoAbsoluteUrl) {
    EXPECT_EQ(parse_url_parts("apps.apple.com/us/app/id1").error(), "Bad scheme");
    for (std::string_view text : {"", "https://", "http://exa mple.com/"}) {
        const auto got = parse_url_parts(text);
        ASSERT_FALSE(got.has_value()) << text;
        EXPECT_FALSE(got.error().empty()) << text;
    }
}

}  // namespace
}  // namespace vorlaquin::netkit
