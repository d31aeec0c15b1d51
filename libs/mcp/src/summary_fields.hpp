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

}  // namespace vorlaquin::mcp::summary_fields
