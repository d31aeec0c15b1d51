// Google Play answers generated in the shapes the store sends, shared by the reading benchmark and
// the side-by-side timing against the Node peer: a details RPC answer of ten records, a 1 MB
// search page and a 1.2 MB details page of 13 keyed blocks.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vorlaquin::bench_pages {

using nlohmann::json;

inline json image(const std::string& url) {
    return json::array({nullptr, nullptr, nullptr, json::array({nullptr, nullptr, url})});
}

// A details record at the positions the readers use: about 2 KB, or about 60 KB as a details page
// holds it (long description, many screenshots, the listing's other sections).
inline json details_record(int i, bool full_listing = false) {
    const std::string id = "com.example.app" + std::to_string(i);
    json r = json(std::vector<json>(97, nullptr));
    r[0] = json::array({"Example App " + std::to_string(i)});
    r[13] = json::array({"1,000,000+", 1234567});
    r[51] = json::array({json::array({nullptr, 4.4}), nullptr, json::array({nullptr, 98765})});
    r[68] = json::array({"Example Developer"});
    const std::size_t description = full_listing ? 4000 : 1200;
    r[72] = json::array(
        {json::array({nullptr, std::string(description, 'd') + "<br>More &amp; more"})});
    r[73] = json::array({json::array({nullptr, "The <b>best</b> app for examples"})});
    json shots = json::array();
    for (int s = 0; s < (full_listing ? 40 : 8); ++s)
        shots.push_back(image("https://img/" + id + "/" + std::to_string(s)));
    r[78] = json::array({shots});
    r[77] = json::array({id});
    r[79] = json::array({json::array({json::array({"Productivity"})})});
    r[95] = json::array({image("https://img/" + id + "/icon")});
    r[96] = json::array({image("https://img/" + id + "/header")});
    if (full_listing) {
        json sections = json::array();
        for (int k = 0; k < 300; ++k) {
            sections.push_back(json::array(
                {k, "Section " + std::to_string(k), json::array({1.5, -2, true, nullptr}),
                 json::array({json::array({"permission.name." + std::to_string(k), k * 7})}),
                 "Text of the section with \"quotes\", caf\u00E9 and \u2603"}));
        }
        r[12] = sections;
    }
    return r;
}

inline std::string details_answer() {
    json records = json::array();
    for (int i = 1; i <= 10; ++i) {
        const json payload =
            json::array({nullptr, json::array({nullptr, nullptr, details_record(i)})});
        records.push_back(json::array(
            {"wrb.fr", "Ws7gDc", payload.dump(), nullptr, nullptr, nullptr, std::to_string(i)}));
    }
    const std::string line = records.dump();
    return ")]}'\n\n" + std::to_string(line.size()) + "\n" + line +
           "\n25\n[[\"e\",4,null,null,123]]\n";
}

inline std::string data_block(const std::string& key, const std::string& data) {
    return "<script nonce=\"n\">AF_initDataCallback({key: '" + key + "', hash: '1', data:" + data +
           ", sideChannel: {}});</script>";
}

// Script and markup filler up to `size`, then the page's end.
inline std::string filled_page(std::string page, std::size_t size) {
    page +=
        "<script nonce=\"n\">var AF_initDataKeys = [\"ds:4\"]; var AF_dataServiceRequests = "
        "{'ds:4' : {id:'lGYRle',request:[[[],[[8,[20,50]],null,null,[96,27,4,8]],[\"kw\"],4]]}}; "
        "var AF_initDataChunkQueue = [];</script>";
    const std::string filler =
        "<div class=\"VfPpkd-RLmnJb\"><span jsname=\"x\">filler markup and script "
        "text</span></div>";
    while (page.size() < size) page += filler;
    return page + "</body></html>";
}

// A search page of about 1 MB: keyed data blocks, the largest holding 200 result items.
inline std::string search_page() {
    json items = json::array();
    for (int i = 0; i < 200; ++i) {
        json item = json(std::vector<json>(24, nullptr));
        item[3] = json::array({"main"});
        item[23] = json(std::vector<json>(17, nullptr));
        item[23][16] = json::array({nullptr, nullptr, details_record(i)});
        items.push_back(item);
    }
    const json data = json::array({json::array({nullptr, items})});
    std::string page = "<!doctype html><html><head>";
    for (int k = 0; k < 20; ++k)
        page += data_block("ds:" + std::to_string(k + 10), "[1,[\"x\"],null]");
    page += data_block("ds:4", data.dump());
    return filled_page(std::move(page), 1'000'000);
}

// A details page of about 1.2 MB with 13 keyed blocks: the listing ("ds:5"), reviews, similar
// apps and ten smaller sections.
inline std::string details_page() {
    std::string page = "<!doctype html><html><head>";
    json reviews = json::array();
    for (int i = 0; i < 150; ++i) {
        reviews.push_back(json::array({"gp:review-" + std::to_string(i),
                                       json::array({"Reviewer " + std::to_string(i),
                                                    image("https://img/r/" + std::to_string(i))}),
                                       i % 5 + 1, nullptr, std::string(700, 'r'),
                                       json::array({1700000000 + i, 0}), i}));
    }
    json similar = json::array();
    for (int i = 0; i < 100; ++i) {
        json card = json(std::vector<json>(16, nullptr));
        card[0] = json::array({"com.similar.app" + std::to_string(i), 7});
        card[1] = image("https://img/similar/" + std::to_string(i));
        card[3] = "Similar App " + std::to_string(i);
        card[4] = json::array({"4.1", 4.1});
        card[5] = "Tools";
        card[14] = "Similar Developer";
        card[15] = "100,000+";
        card[6] = std::string(900, 's');
        similar.push_back(json::array({card}));
    }
    page += data_block("ds:0", json::array({json::array({"en", "US"}), 1}).dump());
    page += data_block("ds:1", json::array({nullptr, json::array({similar})}).dump());
    for (int k = 2; k < 12; ++k) {
        if (k == 5) continue;
        json section = json::array();
        for (int n = 0; n < 60; ++n)
            section.push_back(
                json::array({n, "entry " + std::to_string(n), std::string(120, 'e')}));
        page += data_block("ds:" + std::to_string(k), section.dump());
    }
    page += data_block(
        "ds:5",
        json::array({nullptr, json::array({nullptr, nullptr, details_record(1, true)})}).dump());
    page += data_block("ds:12", json::array({reviews, "token"}).dump());
    return filled_page(std::move(page), 1'200'000);
}

}  // namespace vorlaquin::bench_pages
