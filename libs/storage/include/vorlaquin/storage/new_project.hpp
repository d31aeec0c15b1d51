// Building the record a new project row is inserted from (`NewProject`, projects.hpp): the record
// of an app idea from `new_project_row`, turned into a released app's record here.
#pragma once

#include <string_view>

#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::storage {

// The same record with `store_app_id` set to a copy of `store_app_id`. Cannot fail; the insert
// checks that the kind and the app id agree.
NewProject with_store_app_id(NewProject project, std::string_view store_app_id);

}  // namespace vorlaquin::storage
