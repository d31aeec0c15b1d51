// Hand-written Google Play fixtures: details records, search data, pages with data blocks and
// batch RPC answers, built at the positions the client reads; plus a client on a ManualClock whose
// base URL is a fake server, and an in-memory persistent details cache.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/netkit/client.hpp"
#include "vorlaquin/store-google/client.hpp"
#include "vorlaquin/testkit/fake_http_server.hpp"

namespace vorlaquin::store_google::testing {

struct RecordSpec {
    std::string id;
    std::string name;
    std::optional<std::string> developer = "Dev Co";
    std::optional<std::string> summary = "A <b>fine</b> app";
    std::optional<std::string> genre = "Tools";
    std::optional<std::string> icon = "https://img/icon.png";
    double rating = 4.5;
    std::uint64_t rating_count = 1200;
    std::string installs_text = "1,000,000+";
    bool name_in_77 = true;  // else the app link in 41, 0, 2 names it
};

inline Json null_array(std::size_t n) {
    return Json(std::vector<Json>(n, nullptr));
}

inline Json image(const std::string& url) {
    return Json::array({nullptr, nullptr, nullptr, Json::array({nullptr, nullptr, url})});
}

inline Json details_record(const RecordSpec& s) {
    Json r = null_array(97);
    r[0] = Json::array({s.name});
    r[13] = Json::array({s.installs_text, nullptr});
    if (s.name_in_77) {
        r[77] = Json::array({s.id});
    } else {
        r[41] = Json::array({Json::array({nullptr, nullptr, "/store/apps/details?id=" + s.id})});
        r[41][0][2] = "https://play.google.com/store/apps/details?id=" + s.id;
    }
    r[51] = Json::array(
        {Json::array({nullptr, s.rating}), nullptr, Json::array({nullptr, s.rating_count})});
    if (s.developer) r[68] = Json::array({*s.developer});
    r[72] = Json::array({Json::array({nullptr, "Full <br>description"})});
    if (s.summary) r[73] = Json::array({Json::array({nullptr, *s.summary})});
    r[78] = Json::array({Json::array(
        {image("https://img/s1.png"), Json::array({1}), image("https://img/s2.png")})});
    if (s.genre) r[79] = Json::array({Json::array({Json::array({*s.genre})})});
    if (s.icon) r[95] = Json::array({image(*s.icon)});
    r[96] = Json::array({image("https://img/header.png")});
    return r;
}

// A search item whose main card is `record` (its package also given in the card info).
inline Json main_item(const Json& record, const std::string& package) {
    Json item = null_array(24);
    item[3] = Json::array({"main"});
    item[23] = null_array(17);
    item[23][16] = Json::array(
        {nullptr, nullptr, record, Json{{"12", Json::array({Json::array({package})})}}});
    return item;
}

inline Json cluster_card(const std::string& id, const std::string& name) {
    Json card = null_array(16);
    card[0] = Json::array({id});
    card[1] = image("https://img/" + id + ".png");
    card[3] = name;
    card[4] = Json::array({nullptr, 3.9});
    card[5] = "Games";
    card[14] = "Cluster Dev";
    card[15] = "5,000+";
    return Json::array({card});
}

// An item holding only a cluster of cards, with `title` as its cluster title.
inline Json cluster_item(const std::vector<Json>& cards, const std::string& title = "cluster") {
    Json item = null_array(23);
    item[3] = Json::array({"cluster", Json::array({Json::array({title})})});
    item[3][1][0] = Json::array({title});
    item[22] = Json::array({Json(cards)});
    return item;
}

inline Json search_data(const std::vector<Json>& items) {
    return Json::array({Json::array({nullptr, Json(items)})});
}

inline Json details_data(const Json& record) {
    return Json::array({nullptr, Json::array({nullptr, nullptr, record})});
}

inline std::string data_block(const std::string& key, const Json& data) {
    return "<script nonce=\"x\">AF_initDataCallback({key: '" + key +
           "', hash: '1', data:" + data.dump() + ", sideChannel: {}});</script>";
}

inline std::string page_with(const std::vector<std::string>& blocks) {
    std::string page = "<!doctype html><html><head><title>Play</title></head><body>";
    for (const auto& b : blocks) page += b;
    return page + "</body></html>";
}

inline Json wrb(const std::string& rpc, const std::optional<Json>& payload,
                const std::string& tag = "generic") {
    return Json::array({"wrb.fr", rpc, payload ? Json(payload->dump()) : Json(nullptr), nullptr,
                        nullptr, nullptr, tag});
}

// The answer as the store streams it: guard, then length lines and array lines.
inline std::string rpc_answer(const std::vector<Json>& records) {
    const std::string line = Json(records).dump();
    return ")]}'\n\n" + std::to_string(line.size()) + "\n" + line +
           "\n25\n[[\"e\",4,null,null,1]]\n";
}

inline netkit::HttpClient test_http_client(std::shared_ptr<ManualClock> clock) {
    netkit::HttpClientConfig config;
    config.proxy = netkit::ProxySetting::off();
    config.request_timeout = netkit::Duration{5'000};
    auto built = netkit::build_http_client(config, std::move(clock));
    if (!built) throw std::runtime_error(netkit::display_net_error(built.error()));
    return *built;
}

// The engine's persistent cache, in memory.
class MemoryDetailsCache final : public DetailsCache {
  public:
    std::vector<DetailsEntry> get(const std::vector<std::string>& ids, UtcTime since) override {
        std::lock_guard lock(mutex);
        ++gets;
        std::vector<DetailsEntry> out;
        for (const auto& e : details) {
            if (std::find(ids.begin(), ids.end(), e.app_id) != ids.end() && e.fetched_at >= since) {
                out.push_back(e);
            }
        }
        return out;
    }
    std::vector<TextEntry> get_text(const std::vector<std::string>& ids,
                                    const std::string& language, UtcTime since) override {
        std::lock_guard lock(mutex);
        ++gets;
        std::vector<TextEntry> out;
        for (const auto& e : texts) {
            if (std::find(ids.begin(), ids.end(), e.app_id) != ids.end() &&
                e.language == language && e.fetched_at >= since) {
                out.push_back(e);
            }
        }
        return out;
    }
    void put(const DetailsEntry& d, const TextEntry& t) override {
        std::lock_guard lock(mutex);
        std::erase_if(details, [&](const DetailsEntry& e) { return e.app_id == d.app_id; });
        std::erase_if(texts, [&](const TextEntry& e) {
            return e.app_id == t.app_id && e.language == t.language;
        });
        details.push_back(d);
        texts.push_back(t);
    }

    std::mutex mutex;
    std::vector<DetailsEntry> details;
    std::vector<TextEntry> texts;
    int gets = 0;
};

struct PlayFixture : ::testing::Test {
    testkit::FakeHttpServer server;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    netkit::HttpClient http = test_http_client(clock);
    std::shared_ptr<MemoryDetailsCache> persistent = std::make_shared<MemoryDetailsCache>();

    PlayStoreConfig config(bool use_rpc = true) const {
        PlayStoreConfig c;
        c.base_url = server.base_url() + "/";
        c.use_rpc = use_rpc;
        return c;
    }
    PlayStoreClient make_client(bool use_rpc = true) {
        PlayStoreConfig c = config(use_rpc);
        auto pacer = std::make_shared<netkit::Pacer>(c.pacing, http.shared_clock());
        return new_store_google_client(http, c, pacer, persistent);
    }
};

}  // namespace vorlaquin::store_google::testing
