// Payloads of the project, folder, keyword, term, check, search-term and popularity-fetch
// commands (`project.add` to `popularity.fetch`), variants of `Action` (action.hpp).
//
// Identifier fields (`id`, `projectId`, `folderId` ...) are texts as sent: the readers take any
// string and the handlers parse them. Market fields are country-code texts. Fields that the
// command may leave out are optional here, and none means "not given".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"
#include "vorlaquin/engine/wire/record.hpp"

namespace vorlaquin::engine {

// Start tracking an app (by store id, package name or store link) as a project.
struct ProjectAdd {
    Store store = Store::apple;
    std::string app_id_or_url;
    AppKind kind = AppKind::mine;
    std::optional<std::string> folder_id;             // none: the top level
    std::optional<std::vector<std::string>> markets;  // none or empty: the default markets
    std::optional<std::string> brief;
    std::optional<std::string> main_locale;
    std::optional<AiProviderId> ai;  // handed to the set-up job
    friend bool operator==(const ProjectAdd&, const ProjectAdd&) = default;
};

// Link an app idea to its released app.
struct ProjectLink {
    std::string id;
    std::string app_id_or_url;
    AppKind kind = AppKind::mine;
    friend bool operator==(const ProjectLink&, const ProjectLink&) = default;
};

// Track every app of the connected console accounts of one store.
struct ProjectAddAll {
    Store store = Store::apple;
    friend bool operator==(const ProjectAddAll&, const ProjectAddAll&) = default;
};

// Create an app idea and let the AI propose keywords for it.
struct ProjectBrainstorm {
    Store store = Store::apple;
    std::string brief;
    std::optional<std::vector<std::string>> markets;
    friend bool operator==(const ProjectBrainstorm&, const ProjectBrainstorm&) = default;
};

// Change the given ones of a project's name, brief, check schedule and kind.
struct ProjectUpdate {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> brief;
    std::optional<CheckSchedule> auto_check;
    std::optional<AppKind> kind;
    friend bool operator==(const ProjectUpdate&, const ProjectUpdate&) = default;
};

// Replace a project's market list.
struct ProjectMarkets {
    std::string id;
    std::vector<std::string> markets;
    friend bool operator==(const ProjectMarkets&, const ProjectMarkets&) = default;
};

// Move a project into a folder (none or blank: the top level), optionally before another.
struct ProjectMove {
    std::string id;
    std::optional<std::string> folder_id;  // in the array form its element must be given
    std::optional<std::string> before_id;
    friend bool operator==(const ProjectMove&, const ProjectMove&) = default;
};

// `project.remove`, `project.resync` and `project.unpair` name one project.
struct ProjectRemove {
    std::string id;
    friend bool operator==(const ProjectRemove&, const ProjectRemove&) = default;
};
struct ProjectResync {
    std::string id;
    friend bool operator==(const ProjectResync&, const ProjectResync&) = default;
};
struct ProjectPair {
    std::string id;
    std::string other_id;
    friend bool operator==(const ProjectPair&, const ProjectPair&) = default;
};
struct ProjectUnpair {
    std::string id;
    friend bool operator==(const ProjectUnpair&, const ProjectUnpair&) = default;
};
struct ProjectPairDismiss {
    std::string id;
    std::string other_id;
    friend bool operator==(const ProjectPairDismiss&, const ProjectPairDismiss&) = default;
};

struct FolderCreate {
    std::string name;
    friend bool operator==(const FolderCreate&, const FolderCreate&) = default;
};
struct FolderRename {
    std::string id;
    std::string name;
    friend bool operator==(const FolderRename&, const FolderRename&) = default;
};
struct FolderRemove {
    std::string id;
    friend bool operator==(const FolderRemove&, const FolderRemove&) = default;
};

// Add one search phrase to a project's board.
struct KeywordAdd {
    std::string project_id;
    std::string label;
    bool localize = false;
    KeywordSection section = KeywordSection::listing;
    std::optional<std::string> market;
    friend bool operator==(const KeywordAdd&, const KeywordAdd&) = default;
};
struct KeywordUpdate {
    std::string id;
    std::string label;
    friend bool operator==(const KeywordUpdate&, const KeywordUpdate&) = default;
};
struct KeywordHide {
    std::string id;
    bool hidden = false;
    friend bool operator==(const KeywordHide&, const KeywordHide&) = default;
};
struct KeywordRemove {
    std::string id;
    friend bool operator==(const KeywordRemove&, const KeywordRemove&) = default;
};
// Put a phrase on the project's "don't target" list, or take it off (`remove` true).
struct KeywordAvoid {
    std::string project_id;
    std::string phrase;
    std::optional<std::string> note;
    std::optional<bool> remove;
    friend bool operator==(const KeywordAvoid&, const KeywordAvoid&) = default;
};
struct KeywordLocalize {
    std::string id;
    std::optional<std::vector<std::string>> markets;  // none: every market of the project
    friend bool operator==(const KeywordLocalize&, const KeywordLocalize&) = default;
};
struct KeywordsSuggest {
    std::string project_id;
    std::optional<std::uint32_t> count;
    std::optional<std::string> hint;
    friend bool operator==(const KeywordsSuggest&, const KeywordsSuggest&) = default;
};

// Set (or, with a blank phrase, remove) a keyword's phrase in one market.
struct TermSet {
    std::string keyword_id;
    std::string market;
    std::string phrase;
    friend bool operator==(const TermSet&, const TermSet&) = default;
};

struct CheckRun {
    std::string project_id;
    std::optional<std::vector<std::string>> markets;
    std::optional<bool> force;
    friend bool operator==(const CheckRun&, const CheckRun&) = default;
};
struct SearchTermsRefresh {
    std::string project_id;
    std::optional<std::uint32_t> days;  // none: 30
    friend bool operator==(const SearchTermsRefresh&, const SearchTermsRefresh&) = default;
};
struct PopularityFetch {
    std::string project_id;
    std::optional<std::vector<std::string>> markets;
    friend bool operator==(const PopularityFetch&, const PopularityFetch&) = default;
};

}  // namespace vorlaquin::engine
