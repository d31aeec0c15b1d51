#include "vorlaquin/store-apple/web_search.hpp"

#include "records.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/store-apple/hints.hpp"

namespace vorlaquin::store_apple {

namespace {

using detail::opt_f32;
using detail::opt_string;
using detail::opt_u64;

constexpr std::string_view kContext = "mzstore search";
constexpr std::string_view kSearchPath = "/WebObjects/MZStore.woa/wa/search";
constexpr std::string_view kLockupSection = "native-search-lockup";

// Records of the answer and the members each reads; maps (storePlatformData, results) are not
// records and keep the later of two equal names.
struct RecordPath {
    std::initializer_list<std::string_view> path;
    std::initializer_list<std::string_view> members;
};
const RecordPath kRecords[] = {
    {{}, {"pageData", "storePlatformData"}},
    {{"pageData"}, {"bubbles"}},
    {{"pageData", "bubbles", "*"}, {"name", "results"}},
    {{"pageData", "bubbles", "*", "results", "*"}, {"id"}},
    {{"storePlatformData", "*"}, {"results"}},
    {{"storePlatformData", "*", "results", "*"},
     {"id", "name", "subtitle", "artistName", "artwork", "genreNames", "userRating", "url"}},
    {{"storePlatformData", "*", "results", "*", "artwork"}, {"url"}},
    {{"storePlatformData", "*", "results", "*", "userRating"}, {"ratingCount", "value"}},
};

Result<void, std::string> refuse_repeated(const std::vector<netkit::RepeatedMember>& repeated) {
    for (const auto& record : kRecords) {
        for (const auto& r : repeated) {
            if (r.path.size() != record.path.size()) continue;
            bool match = true;
            std::size_t i = 0;
            for (auto step : record.path) {
                match = match && (step == "*" || step == r.path[i]);
                ++i;
            }
            bool member = false;
            for (auto m : record.members) member = member || m == r.key;
            if (match && member) return unexpected("duplicate field `" + r.key + "`");
        }
    }
    return {};
}

const Json* member(const Json& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

Result<const Json*, std::string> object_or_null(const Json* v, std::string_view what) {
    if (!v || v->is_null()) return nullptr;
    if (!v->is_object()) return unexpected(detail::invalid_type(*v, what));
    return v;
}

Result<std::vector<std::string>, std::string> read_ids(const Json* page) {
    const Json* bubbles = member(*page, "bubbles");
    std::vector<const Json*> list;
    if (bubbles && !bubbles->is_null()) {
        if (!bubbles->is_array()) return unexpected(detail::invalid_type(*bubbles, "a sequence"));
        for (const auto& b : *bubbles) {
            if (!b.is_object()) return unexpected(detail::invalid_type(b, "struct Bubble"));
            VQ_TRY(opt_string(member(b, "name")));
            const Json* results = member(b, "results");
            if (results && !results->is_null()) {
                if (!results->is_array()) {
                    return unexpected(detail::invalid_type(*results, "a sequence"));
                }
                for (const auto& r : *results) {
                    if (!r.is_object()) {
                        return unexpected(detail::invalid_type(r, "struct BubbleResult"));
                    }
                    if (!member(r, "id")) return unexpected(std::string("missing field `id`"));
                }
            }
            list.push_back(&b);
        }
    }
    const Json* chosen = list.empty() ? nullptr : list.front();
    for (const Json* b : list) {
        if (auto name = member(*b, "name"); name && name->is_string() && *name == "software") {
            chosen = b;
            break;
        }
    }
    std::vector<std::string> ids;
    if (!chosen) return ids;
    const Json* results = member(*chosen, "results");
    if (!results || results->is_null()) return ids;
    for (const auto& r : *results) {
        const Json& id = r["id"];
        if (id.is_string() && !id.get_ref<const std::string&>().empty()) {
            ids.push_back(id.get<std::string>());
        } else if (id.is_number()) {
            ids.push_back(id.dump());
        }
    }
    return ids;
}

Result<std::optional<AppSummary>, std::string> read_lockup(const std::string& key,
                                                           const Json& lockup) {
    if (!lockup.is_object()) return unexpected(detail::invalid_type(lockup, "struct Lockup"));
    auto id = VQ_TRY(opt_string(member(lockup, "id")));
    auto name = VQ_TRY(opt_string(member(lockup, "name")));
    auto subtitle = VQ_TRY(opt_string(member(lockup, "subtitle")));
    auto artist = VQ_TRY(opt_string(member(lockup, "artistName")));
    auto url = VQ_TRY(opt_string(member(lockup, "url")));
    std::optional<std::string> icon;
    if (const Json* artwork = VQ_TRY(object_or_null(member(lockup, "artwork"), "struct Artwork"))) {
        icon = VQ_TRY(opt_string(member(*artwork, "url")));
    }
    auto genres = VQ_TRY(detail::string_list(member(lockup, "genreNames"), false));
    std::optional<float> rating;
    std::optional<std::uint64_t> rating_count;
    if (const Json* user =
            VQ_TRY(object_or_null(member(lockup, "userRating"), "struct UserRating"))) {
        rating_count = VQ_TRY(opt_u64(member(*user, "ratingCount")));
        rating = VQ_TRY(opt_f32(member(*user, "value")));
    }
    if (!name) return std::optional<AppSummary>{};

    AppSummary app;
    app.store = Store::apple;
    app.id = id ? *id : key;
    app.name = std::move(*name);
    app.developer = std::move(artist);
    if (subtitle && !trim_unicode(*subtitle).empty()) app.subtitle = std::move(subtitle);
    if (icon) {
        for (auto [from, to] :
             {std::pair{"{w}", "128"}, {"{h}", "128"}, {"{c}", "bb"}, {"{f}", "png"}}) {
            const std::string_view f = from;
            for (auto at = icon->find(f); at != std::string::npos; at = icon->find(f, at)) {
                icon->replace(at, f.size(), to);
            }
        }
        app.icon_url = std::move(icon);
    }
    app.store_url = std::move(url);
    if (!genres.empty()) app.genre = genres.front();
    app.rating = rating;
    app.rating_count = rating_count.value_or(0);
    return std::optional<AppSummary>(std::move(app));
}

Result<StoreSearchResult, std::string> read_search(std::string_view body) {
    std::vector<netkit::RepeatedMember> repeated;
    auto doc = netkit::read_json_document(body, repeated);
    if (!doc) return unexpected(doc.error().text());
    VQ_TRY(refuse_repeated(repeated));
    if (!doc->is_object()) return unexpected(detail::invalid_type(*doc, "struct Root"));
    const Json* page = VQ_TRY(object_or_null(member(*doc, "pageData"), "struct PageData"));
    const Json* platform = VQ_TRY(object_or_null(member(*doc, "storePlatformData"), "a map"));

    StoreSearchResult result;
    // Every section must have the lockup-set shape, though only one is used.
    if (platform) {
        for (const auto& [section, set] : platform->items()) {
            if (!set.is_object()) return unexpected(detail::invalid_type(set, "struct LockupSet"));
            const Json* results = VQ_TRY(object_or_null(member(set, "results"), "a map"));
            if (!results) continue;
            for (const auto& [key, lockup] : results->items()) {
                auto app = VQ_TRY(read_lockup(key, lockup));
                if (app && section == kLockupSection) {
                    std::string id = app->id;
                    result.apps.insert_or_assign(std::move(id), std::move(*app));
                }
            }
        }
    }
    if (!page) return unexpected(std::string("missing pageData"));
    result.ids = VQ_TRY(read_ids(page));
    return result;
}

}  // namespace

Result<StoreSearchResult, AppStoreError> parse_store_search(std::string_view body) {
    auto result = read_search(body);
    if (!result) return unexpected(AppStoreError::parse(std::string(kContext), result.error()));
    return std::move(*result);
}

Result<StoreSearchResult, AppStoreError> fetch_store_search(const AppStoreClient& client,
                                                            const rules::MarketInfo& market,
                                                            std::string_view term,
                                                            std::stop_token stop) {
    const std::string trimmed(trim_unicode(term));
    if (trimmed.empty()) return unexpected(AppStoreError::invalid_input("search term is empty"));
    VQ_TRY(normalize_country(market.country));
    const std::string store_front = VQ_TRY(store_front_header(market));
    netkit::RequestSpec spec(client.config().search_base + std::string(kSearchPath));
    spec = netkit::with_query_param(std::move(spec), "clientApplication", "Software");
    spec = netkit::with_query_param(std::move(spec), "media", "software");
    spec = netkit::with_query_param(std::move(spec), "term", trimmed);
    spec = netkit::with_header(std::move(spec), "X-Apple-Store-Front", store_front);
    const std::string body = VQ_TRY(client.fetch(kSearchHostKey, spec, trimmed, std::move(stop)));
    return parse_store_search(body);
}

void resolve_search_ids(const std::vector<std::string>& ids,
                        const std::map<std::string, AppSummary>& looked_up,
                        const std::map<std::string, AppSummary>& page_apps,
                        const std::function<bool(const AppSummary&)>& yield) {
    for (const auto& id : ids) {
        const AppSummary* app = nullptr;
        if (auto it = looked_up.find(id); it != looked_up.end()) {
            app = &it->second;
        } else if (auto p = page_apps.find(id); p != page_apps.end()) {
            app = &p->second;
        }
        if (app && !yield(*app)) return;
    }
}

std::vector<AppSummary> resolve_search_ids(const std::vector<std::string>& ids,
                                           const std::map<std::string, AppSummary>& looked_up,
                                           const std::map<std::string, AppSummary>& page_apps) {
    std::vector<AppSummary> out;
    resolve_search_ids(ids, looked_up, page_apps, [&](const AppSummary& app) {
        out.push_back(app);
        return true;
    });
    return out;
}

}  // namespace vorlaquin::store_apple
