// Member tables shared by several summaries.
#pragma once

#include "vorlaquin/mcp/json_shape.hpp"

namespace vorlaquin::mcp::summary_fields {

// A project as the overview and the board show it (three members are renamed).
inline const FieldMap& project() {
    static const FieldMap fields{
        {"id", "id"},
        {"name", "name"},
        {"store", "store"},
        {"kind", "kind"},
        {"appId", "appId"},
        {"developer", "developer"},
        {"folderId", "folderId"},
        {"markets", "markets"},
        {"mainMarket", "mainMarket"},
        {"keywordCount", "keywords"},
        {"top10Count", "top10"},
        {"checkedAt", "checkedAt"},
        {"autoCheck", "autoCheck"},
        {"busy", "busy"},
        {"checkedPhrases", "checkedPhrases"},
        {"uncheckedPhrases", "neverChecked"},
        {"auditStep", "auditStep"},
        {"pairedWith", "pairedWith"},
    };
    return fields;
}

// A store app as the keyword detail's top list and the store search show it.
inline const FieldMap& app() {
    static const FieldMap fields{
        {"id", "id"},
        {"name", "name"},
        {"subtitle", "subtitle"},
        {"developer", "developer"},
        {"genre", "genre"},
        {"rating", "rating"},
        {"ratingCount", "ratings"},
        {"installs", "installs"},
        {"storeUrl", "url"},
    };
    return fields;
}

}  // namespace vorlaquin::mcp::summary_fields
