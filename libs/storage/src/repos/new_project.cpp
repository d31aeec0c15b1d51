#include "vorlaquin/storage/new_project.hpp"

namespace vorlaquin::storage {

NewProject with_store_app_id(NewProject project, std::string_view store_app_id) {
    project.store_app_id = std::string(store_app_id);
    return project;
}

}  // namespace vorlaquin::storage
