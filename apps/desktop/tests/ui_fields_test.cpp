#include "ui_fields.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vorlaquin::desktop {
namespace {

TEST(UiFields, AppendTheStoreAndTheScopeAfterTheMembersWritten) {
    nlohmann::ordered_json estimate = {{"projectId", "7"}};
    serialize_store_field(estimate, Store::google);
    serialize_scope_field(estimate, "scope", engine::LocalizeScope::all);
    EXPECT_EQ(estimate.dump(), R"({"projectId":"7","store":"google","scope":"all"})");

    nlohmann::ordered_json optimizer;
    serialize_scope_field(optimizer, "localizeScope", engine::LocalizeScope::markets);
    serialize_store_field(optimizer, Store::apple);
    EXPECT_EQ(optimizer.dump(), R"({"localizeScope":"markets","store":"apple"})");
}

}  // namespace
}  // namespace vorlaquin::desktop
