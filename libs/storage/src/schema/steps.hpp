// The migration list's parts: one SQL text per schema step, one function per code step.
#pragma once

#include <string_view>

namespace vorlaquin::storage::schema {

extern const std::string_view v1_sql;

}  // namespace vorlaquin::storage::schema
