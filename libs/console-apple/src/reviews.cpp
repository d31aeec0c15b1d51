#include "vorlaquin/console-apple/reviews.hpp"

#include "resources.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/console-apple/jsonapi.hpp"
#include "vorlaquin/console-apple/request.hpp"
#include "vorlaquin/netkit/url.hpp"

namespace vorlaquin::console_apple {

namespace {

constexpr std::size_t kMaxIdBytes = 128;

constexpr std::string_view kReadingHint =
    "Reading customer reviews needs an App Store Connect API key with the Admin, App Manager or "
    "Customer Support role. In App Store Connect, open Users and Access › Integrations, use or "
    "generate such a key, then reconnect App Store Connect in Settings.";
constexpr std::string_view kReplyingHint =
    "Replying to reviews needs an App Store Connect API key with the Admin role (team keys can't "
    "use the Customer Support role). In App Store Connect, open Users and Access › Integrations, "
    "generate an Admin key, then reconnect App Store Connect in Settings.";

// A Denied error with the operation's own hint; other errors pass unchanged.
AscError with_hint(AscError error, std::string_view hint) {
    if (error.kind == AscError::Kind::Denied) error.hint = std::string(hint);
    return error;
}

const Json& attributes_of(const Json& item) {
    static const Json empty = Json::object();
    auto it = item.find("attributes");
    return it == item.end() ? empty : *it;
}

ReviewResponseState parse_state(const std::optional<std::string>& state) {
    if (state == "PUBLISHED") return ReviewResponseState::Published;
    if (state == "PENDING_PUBLISH") return ReviewResponseState::PendingPublish;
    return ReviewResponseState::OtherState;
}

std::optional<ReviewResponse> linked_response(const Json& item, const std::vector<Json>& included) {
    auto linked = string_at(item, "/relationships/response/data/id");
    if (!linked) return std::nullopt;
    for (const auto& resource : included) {
        if (json_string(resource, "id") == linked &&
            json_string(resource, "type") == "customerReviewResponses") {
            auto response = parse_review_response(resource);
            if (response) return std::move(*response);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

Result<CustomerReview, AscError> parse_review(const Json& item, const std::vector<Json>& included) {
    auto id = item.is_object() ? json_string(item, "id") : std::nullopt;
    if (!id) return unexpected(AscError::unexpected_response("review without id"));
    const Json& attributes = attributes_of(item);
    CustomerReview review;
    review.id = std::move(*id);
    auto rating = attributes.find("rating");
    if (rating == attributes.end() || !rating->is_number_integer() || *rating < 1 || *rating > 5) {
        return unexpected(
            AscError::unexpected_response("review " + review.id + " has no 1–5 rating"));
    }
    review.rating = rating->get<int>();
    auto created = json_string(attributes, "createdDate");
    auto created_at = created ? parse_rfc3339(*created) : std::nullopt;
    if (!created_at) {
        return unexpected(AscError::unexpected_response("review " + review.id + " has no date"));
    }
    review.created = *created_at;
    review.response = linked_response(item, included);
    if (auto title = json_string(attributes, "title"); title && !trim_unicode(*title).empty()) {
        review.title = std::move(title);
    }
    review.body = json_string(attributes, "body").value_or("");
    review.reviewer_nickname = json_string(attributes, "reviewerNickname");
    review.territory = json_string(attributes, "territory").value_or("");
    return review;
}

std::vector<Json> list_member(const Json& document, const char* name) {
    if (!document.is_object()) return {};
    auto it = document.find(name);
    if (it == document.end() || !it->is_array()) return {};
    return std::vector<Json>(it->begin(), it->end());
}

}  // namespace

Result<void, AscError> check_review_id(std::string_view kind, std::string_view id) {
    bool ok = !id.empty() && id.size() <= kMaxIdBytes && check_resource_id(id).has_value();
    if (!ok) return unexpected(AscError::invalid_input("bad " + std::string(kind) + " id"));
    return {};
}

Result<void, AscError> check_reply_text(std::string_view reply) {
    if (trim_unicode(reply).empty())
        return unexpected(AscError::invalid_input("the reply is empty"));
    const std::size_t count = char_count(reply);
    if (count > kMaxReplyChars) {
        return unexpected(AscError::invalid_input("the reply is " + std::to_string(count) +
                                                  " characters; App Store Connect allows " +
                                                  std::to_string(kMaxReplyChars)));
    }
    return {};
}

Result<ReviewResponse, AscError> parse_review_response(const Json& resource) {
    auto id = resource.is_object() ? json_string(resource, "id") : std::nullopt;
    if (!id) return unexpected(AscError::unexpected_response("review response without id"));
    const Json& attributes = attributes_of(resource);
    ReviewResponse response;
    response.id = std::move(*id);
    response.body = json_string(attributes, "responseBody").value_or("");
    response.state = parse_state(json_string(attributes, "state"));
    if (auto modified = json_string(attributes, "lastModifiedDate")) {
        response.last_modified = parse_rfc3339(*modified);
    }
    return response;
}

std::vector<CustomerReview> parse_customer_reviews(const std::vector<Json>& data,
                                                   const std::vector<Json>& included) {
    std::vector<CustomerReview> reviews;
    for (const auto& item : data) {
        auto review = parse_review(item, included);
        if (!review) {
            log_event(LogLevel::warn, "console_apple::reviews", "customer review skipped",
                      {{"error", display_asc_error(review.error())}});
            continue;
        }
        reviews.push_back(std::move(*review));
    }
    return reviews;
}

Result<CustomerReviewPage, AscError> read_customer_reviews_page(
    const AscClient& client, std::string_view app_id, const std::optional<std::string>& next_link) {
    VQ_TRY(check_review_id("app", app_id));
    std::string url;
    if (next_link) {
        if (auto parsed = netkit::parse_url(*next_link); !parsed) {
            return unexpected(AscError::unexpected_response("bad links.next: " + parsed.error()));
        }
        url = *next_link;
    } else {
        url = VQ_TRY(join_api_path(client, "v1/apps/" + std::string(app_id) + "/customerReviews"));
        url += "?sort=-createdDate&include=response&limit=200";
    }
    auto document = send_asc_request(client, netkit::HttpMethod::Get, url);
    if (!document) return unexpected(with_hint(std::move(document.error()), kReadingHint));
    CustomerReviewPage page;
    page.reviews =
        parse_customer_reviews(list_member(*document, "data"), list_member(*document, "included"));
    page.next = string_at(*document, "/links/next");
    return page;
}

Result<ReviewResponse, AscError> create_review_response(const AscClient& client,
                                                        std::string_view review_id,
                                                        std::string_view reply) {
    VQ_TRY(check_review_id("review", review_id));
    VQ_TRY(check_reply_text(reply));
    const Json body = {
        {"data",
         {{"type", "customerReviewResponses"},
          {"attributes", {{"responseBody", reply}}},
          {"relationships",
           {{"review", {{"data", {{"type", "customerReviews"}, {"id", review_id}}}}}}}}}};
    const std::string url = VQ_TRY(join_api_path(client, "v1/customerReviewResponses"));
    auto document = send_asc_request(client, netkit::HttpMethod::Post, url, &body);
    if (!document) return unexpected(with_hint(std::move(document.error()), kReplyingHint));
    const Json data = document->is_object() ? document->value("data", Json()) : Json();
    return parse_review_response(data);
}

Result<void, AscError> delete_review_response(const AscClient& client,
                                              std::string_view response_id) {
    VQ_TRY(check_review_id("response", response_id));
    const std::string url =
        VQ_TRY(join_api_path(client, "v1/customerReviewResponses/" + std::string(response_id)));
    auto answer = send_asc_request(client, netkit::HttpMethod::Delete, url);
    if (!answer) return unexpected(with_hint(std::move(answer.error()), kReplyingHint));
    return {};
}

}  // namespace vorlaquin::console_apple
