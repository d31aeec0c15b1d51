// The errors of the Google Play client. Every operation that can fail gives a PlayStoreError that
// tells apart what a caller must: the request failed (network, status, throttling: Http), the store
// has no such app or page (NotFound), the store's data was unreadable (Parse, with a
// PlayParseError naming the page or RPC involved), or a text is not a Play app link (NotAppUrl).
// Plain values; their display texts are written once, in errors.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vorlaquin/netkit/net_error.hpp"

namespace vorlaquin::store_google {

struct PlayParseError {
    enum class Kind {
        NoDataBlocks,   // `what`: the page kind ("search", "details")
        BadDataBlock,   // `what`: the block's key; `message`: why its data is unreadable
        MissingBlock,   // `what`: the expected structure ("search", "details rpc", ...)
        MissingField,   // `what`: the page ("details", "reviews"); `field`
        RpcUnreadable,  // `message`: the reason
        RpcRefused,     // `what`: the RPC id; `code`: the store's code, -1 when none
    };
    Kind kind = Kind::MissingBlock;
    std::string what;
    std::string field;
    std::string message;
    std::int64_t code = -1;

    static PlayParseError no_data_blocks(std::string_view page);
    static PlayParseError bad_data_block(std::string key, std::string message);
    static PlayParseError missing_block(std::string_view what);
    static PlayParseError missing_field(std::string_view page, std::string_view field);
    static PlayParseError rpc_unreadable(std::string_view reason);
    static PlayParseError rpc_refused(std::string_view rpc_id, std::int64_t code);
    friend bool operator==(const PlayParseError&, const PlayParseError&) = default;
};

struct PlayStoreError {
    enum class Kind { Http, NotFound, Parse, NotAppUrl };
    Kind kind = Kind::Http;
    netkit::NetError net;  // Http
    std::string text;      // NotFound: the app or page asked for; NotAppUrl: the text as given
    PlayParseError parse;  // Parse

    static PlayStoreError http(netkit::NetError error);
    static PlayStoreError not_found(std::string what);
    static PlayStoreError parse_error(PlayParseError error);
    static PlayStoreError not_app_url(std::string text);

    bool is(Kind k) const { return kind == k; }
    // Http carrying the kit's Blocked: the store throttles or refuses; ask nothing more now.
    bool is_blocked() const {
        return kind == Kind::Http && net.kind == netkit::NetError::Kind::Blocked;
    }
    friend bool operator==(const PlayStoreError&, const PlayStoreError&) = default;
};

// "no AF_initDataCallback data blocks found in search page (consent/captcha page or markup
// change)", "Play refused RPC lGYRle (code 3)", ...
std::string display_play_parse_error(const PlayParseError& error);
// Http: the kit's own text; "Google Play has no app or page for {}"; "Google Play parse error: {}";
// "not a Google Play app URL: {}".
std::string display_store_google_error(const PlayStoreError& error);

// A 404 (Status or Blocked) becomes NotFound for the app id; everything else Http, unchanged.
// Only the details page request uses it.
PlayStoreError map_page_error(netkit::NetError error, std::string_view app_id);

}  // namespace vorlaquin::store_google
