#include "vorlaquin/store-apple/reviews_feed.hpp"

#include <array>
#include <charconv>

#include "records.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/time.hpp"

namespace vorlaquin::store_apple {

namespace {

using detail::Record;

constexpr std::string_view kContext = "customer reviews feed";
constexpr std::string_view kReviewsLabel = "reviews";
constexpr std::array<std::string_view, 7> kEntryFields{
    "id", "im:rating", "im:version", "title", "content", "author", "updated"};
constexpr std::array<std::string_view, 1> kLabelFields{"label"};
constexpr std::array<std::string_view, 1> kAuthorFields{"name"};

// The text of a Label record; nullopt (with `broken` set) when the shape is wrong.
std::optional<std::string> label(const Json* v, bool required, bool& broken) {
    if (!v || v->is_null()) {
        broken = broken || required;
        return std::nullopt;
    }
    auto record = Record::of(*v, kLabelFields, "struct Label");
    const Json* text = record ? record->get("label") : nullptr;
    if (!text || !text->is_string()) {
        broken = true;
        return std::nullopt;
    }
    return text->get<std::string>();
}

std::optional<std::string> non_empty_trimmed(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string_view t = trim_unicode(*text);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

std::optional<std::uint8_t> read_rating(std::string_view text) {
    text = trim_unicode(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint8_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (value < 1 || value > 5) return std::nullopt;
    return value;
}

std::optional<FeedReview> read_entry(const Json& value) {
    auto record = Record::of(value, kEntryFields, "struct Entry");
    if (!record) return std::nullopt;
    bool broken = false;
    auto id = label(record->get("id"), true, broken);
    auto rating = label(record->get("im:rating"), true, broken);
    auto version = label(record->get("im:version"), false, broken);
    auto title = label(record->get("title"), false, broken);
    auto content = label(record->get("content"), false, broken);
    auto updated = label(record->get("updated"), true, broken);
    std::optional<std::string> author;
    if (const Json* a = record->get("author"); a && !a->is_null()) {
        auto author_record = Record::of(*a, kAuthorFields, "struct Author");
        if (!author_record) return std::nullopt;
        author = label(author_record->get("name"), false, broken);
    }
    if (broken) return std::nullopt;

    FeedReview review;
    auto stars = read_rating(*rating);
    if (!stars) return std::nullopt;
    auto when = parse_rfc3339(trim_unicode(*updated));
    if (!when) return std::nullopt;
    review.id = std::string(trim_unicode(*id));
    if (review.id.empty()) return std::nullopt;
    review.rating = *stars;
    review.updated = *when;
    review.body = content ? std::string(trim_unicode(*content)) : std::string{};
    review.title = non_empty_trimmed(title);
    review.author = non_empty_trimmed(author);
    review.version = non_empty_trimmed(version);
    return review;
}

bool known(std::span<const std::string_view> fields, std::string_view key) {
    for (auto f : fields) {
        if (f == key) return true;
    }
    return false;
}

// Whether a member of the entry at `prefix`, or of one of its labels or its author, is repeated.
bool entry_repeats(const std::vector<netkit::RepeatedMember>& repeated,
                   const std::vector<std::string>& prefix) {
    for (const auto& r : repeated) {
        if (r.path.size() < prefix.size() ||
            !std::equal(prefix.begin(), prefix.end(), r.path.begin())) {
            continue;
        }
        const std::size_t depth = r.path.size() - prefix.size();
        if (depth == 0 && known(kEntryFields, r.key)) return true;
        if (depth >= 1 && known(kEntryFields, r.path[prefix.size()])) {
            if (depth == 1 && (r.key == "label" || r.key == "name")) return true;
            if (depth == 2 && r.path[prefix.size()] == "author" && r.key == "label") return true;
        }
    }
    return false;
}

}  // namespace

Result<std::vector<FeedReview>, AppStoreError> read_reviews_feed(std::string_view body) {
    auto fail = [](std::string message) {
        return unexpected(AppStoreError::parse(std::string(kContext), std::move(message)));
    };
    std::vector<netkit::RepeatedMember> repeated;
    auto doc = netkit::read_json_document(body, repeated);
    if (!doc) return fail(doc.error().text());
    std::string key;
    if (detail::repeated_at(repeated, {}, &key) && key == "feed") {
        return fail("duplicate field `feed`");
    }
    if (detail::repeated_at(repeated, {"feed"}, &key) && key == "entry") {
        return fail("duplicate field `entry`");
    }
    if (!doc->is_object()) return fail(detail::invalid_type(*doc, "struct Document"));
    auto feed_it = doc->find("feed");
    if (feed_it == doc->end()) return fail("missing field `feed`");
    if (!feed_it->is_object()) return fail(detail::invalid_type(*feed_it, "struct Feed"));

    std::vector<std::pair<const Json*, std::vector<std::string>>> entries;
    if (auto entry = feed_it->find("entry"); entry != feed_it->end() && !entry->is_null()) {
        if (entry->is_array()) {
            for (std::size_t i = 0; i < entry->size(); ++i) {
                entries.emplace_back(&(*entry)[i],
                                     std::vector<std::string>{"feed", "entry", std::to_string(i)});
            }
        } else if (entry->is_object()) {
            entries.emplace_back(&*entry, std::vector<std::string>{"feed", "entry"});
        } else {
            return fail("entry is " + to_compact_json(*entry));
        }
    }

    std::vector<FeedReview> reviews;
    for (const auto& [value, path] : entries) {
        if (entry_repeats(repeated, path)) continue;
        if (auto review = read_entry(*value)) reviews.push_back(std::move(*review));
    }
    return reviews;
}

std::string reviews_feed_url(const AppStoreClient& client, std::string_view country,
                             std::string_view app_id, std::uint32_t page) {
    return client.config().itunes_base + "/" + std::string(country) +
           "/rss/customerreviews/page=" + std::to_string(page) + "/id=" + std::string(app_id) +
           "/sortby=mostrecent/json";
}

Result<std::vector<FeedReview>, AppStoreError> fetch_customer_reviews(const AppStoreClient& client,
                                                                      std::string_view country,
                                                                      std::string_view app_id,
                                                                      std::uint32_t page) {
    const std::string code = VQ_TRY(normalize_country(country));
    const auto ids = VQ_TRY(normalize_app_ids({std::string(app_id)}));
    netkit::RequestSpec spec(reviews_feed_url(client, code, ids.at(0), page));
    const std::string body = VQ_TRY(client.fetch(kItunesHostKey, spec, kReviewsLabel));
    return read_reviews_feed(body);
}

}  // namespace vorlaquin::store_apple
