#include "vorlaquin/netkit/url_join.hpp"

#include <gtest/gtest.h>

namespace vorlaquin::netkit {
namespace {

TEST(ResolveUrl, AppendsToADirectoryBaseAndKeepsTheQuery) {
    struct Case {
        const char* base;
        const char* reference;
        const char* want;
    } cases[] = {
        {"https://api.test/", "v1/apps?limit=200", "https://api.test/v1/apps?limit=200"},
        {"http://127.0.0.1:9/api/", "v1/apps", "http://127.0.0.1:9/api/v1/apps"},
        {"https://api.test/api", "v1/apps", "https://api.test/v1/apps"},
        {"https://api.test/a/", "https://other.test/x", "https://other.test/x"},
    };
    for (const auto& c : cases) {
        auto url = resolve_url(c.base, c.reference);
        ASSERT_TRUE(url) << c.reference;
        EXPECT_EQ(*url, c.want);
    }
    EXPECT_FALSE(resolve_url("not a url", "v1"));
}

}  // namespace
}  // namespace vorlaquin::netkit
