#include "vorlaquin/store-google/errors.hpp"

namespace vorlaquin::store_google {

PlayParseError PlayParseError::no_data_blocks(std::string_view page) {
    PlayParseError e;
    e.kind = Kind::NoDataBlocks;
    e.what = page;
    return e;
}

PlayParseError PlayParseError::bad_data_block(std::string key, std::string message) {
    PlayParseError e;
    e.kind = Kind::BadDataBlock;
    e.what = std::move(key);
    e.message = std::move(message);
    return e;
}

PlayParseError PlayParseError::missing_block(std::string_view what) {
    PlayParseError e;
    e.kind = Kind::MissingBlock;
    e.what = what;
    return e;
}

PlayParseError PlayParseError::missing_field(std::string_view page, std::string_view field) {
    PlayParseError e;
    e.kind = Kind::MissingField;
    e.what = page;
    e.field = field;
    return e;
}

PlayParseError PlayParseError::rpc_unreadable(std::string_view reason) {
    PlayParseError e;
    e.kind = Kind::RpcUnreadable;
    e.message = reason;
    return e;
}

PlayParseError PlayParseError::rpc_refused(std::string_view rpc_id, std::int64_t code) {
    PlayParseError e;
    e.kind = Kind::RpcRefused;
    e.what = rpc_id;
    e.code = code;
    return e;
}

PlayStoreError PlayStoreError::http(netkit::NetError error) {
    PlayStoreError e;
    e.kind = Kind::Http;
    e.net = std::move(error);
    return e;
}

PlayStoreError PlayStoreError::not_found(std::string what) {
    PlayStoreError e;
    e.kind = Kind::NotFound;
    e.text = std::move(what);
    return e;
}

PlayStoreError PlayStoreError::parse_error(PlayParseError error) {
    PlayStoreError e;
    e.kind = Kind::Parse;
    e.parse = std::move(error);
    return e;
}

PlayStoreError PlayStoreError::not_app_url(std::string text) {
    PlayStoreError e;
    e.kind = Kind::NotAppUrl;
    e.text = std::move(text);
    return e;
}

std::string display_play_parse_error(const PlayParseError& e) {
    using Kind = PlayParseError::Kind;
    switch (e.kind) {
        case Kind::NoDataBlocks:
            return "no AF_initDataCallback data blocks found in " + e.what +
                   " page (consent/captcha page or markup change)";
        case Kind::BadDataBlock:
            return "could not decode data block " + e.what + ": " + e.message;
        case Kind::MissingBlock:
            return "no data block with the expected " + e.what + " structure";
        case Kind::MissingField:
            return "missing required field " + e.field + " in " + e.what + " data";
        case Kind::RpcUnreadable:
            return "unreadable Play RPC answer: " + e.message;
        case Kind::RpcRefused:
            return "Play refused RPC " + e.what + " (code " + std::to_string(e.code) + ")";
    }
    return {};
}

std::string display_store_google_error(const PlayStoreError& e) {
    switch (e.kind) {
        case PlayStoreError::Kind::Http:
            return netkit::display_net_error(e.net);
        case PlayStoreError::Kind::NotFound:
            return "Google Play has no app or page for " + e.text;
        case PlayStoreError::Kind::Parse:
            return "Google Play parse error: " + display_play_parse_error(e.parse);
        case PlayStoreError::Kind::NotAppUrl:
            return "not a Google Play app URL: " + e.text;
    }
    return {};
}

PlayStoreError map_page_error(netkit::NetError error, std::string_view app_id) {
    using NetKind = netkit::NetError::Kind;
    if ((error.kind == NetKind::Status || error.kind == NetKind::Blocked) && error.status == 404) {
        return PlayStoreError::not_found(std::string(app_id));
    }
    return PlayStoreError::http(std::move(error));
}

}  // namespace vorlaquin::store_google
