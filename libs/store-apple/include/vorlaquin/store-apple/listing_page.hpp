// The texts of an app's public App Store page: name, subtitle and description, taken from the
// page's embedded server data, its structured data and its visible HTML. Pure text processing.
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "vorlaquin/rules/listing.hpp"
#include "vorlaquin/store-apple/client.hpp"

namespace vorlaquin::store_apple {

// Parse "no app name found in page" (context "public listing page") when no source names the app.
Result<rules::Listing, AppStoreError> parse_listing_page(std::string_view html,
                                                         std::string_view app_id,
                                                         std::string_view locale);

// GET web_base/{country}/app/id{app_id}?l={locale} with Accept-Language (host key apple-web), then
// parse_listing_page. `stop` abandons the request.
Result<rules::Listing, AppStoreError> fetch_listing_page(const AppStoreClient& client,
                                                         std::string_view country,
                                                         std::string_view app_id,
                                                         std::string_view locale,
                                                         std::stop_token stop = {});

// The content of the first <script ...> element whose opening tag contains `marker`.
std::optional<std::string> script_body(std::string_view html, std::string_view marker);
// The visible text between the tag holding `start` and the next `end`: tags removed, entities
// decoded, white space collapsed; nullopt when empty or not found.
std::optional<std::string> text_between(std::string_view html, std::string_view start,
                                        std::string_view end);
// &lt; &gt; &amp; &quot; &apos; &nbsp; and numeric references; anything else stays as written.
std::string decode_entities(std::string_view text);

}  // namespace vorlaquin::store_apple
