// Asset-library uploads: the product page header, search result image and iPhone Duo screenshots
// that App Store Connect keeps in an app's asset library and shows through placements on the
// localizations of the editable iOS version.
//
// `upload_asset_library_sets` finds the version, its localizations, the library and Apple's
// reference data once, then runs one task per set (at most `concurrency` at once, on threads of
// its own): images already in the library under the same reference name are reused, others are
// created, uploaded and committed (`upload_library_images`), and the set's placements are
// replaced (`place_library_images`). A set's failure is its outcome's error; only the shared
// first steps fail the whole call. Log target: console_apple::asset_library.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/console-apple/asset_library_spec.hpp"
#include "vorlaquin/console-apple/asset_transfer.hpp"
#include "vorlaquin/console-apple/client.hpp"
#include "vorlaquin/console-apple/error.hpp"
#include "vorlaquin/console-apple/screenshot_upload.hpp"

namespace vorlaquin::console_apple {

struct LibraryImageState {
    enum class Kind { Done, Pending, Failed };
    Kind kind = Kind::Pending;
    std::string message;  // Failed: "Apple could not take {file}: {reasons}"
    friend bool operator==(const LibraryImageState&, const LibraryImageState&) = default;
};

// What the sets of one call share; `done` counts images reused or uploaded in the whole call.
struct AssetLibraryRun {
    std::string library_id;
    TransferOptions options;
    std::shared_ptr<const nlohmann::json> catalogue;  // the reference data's attributes
    std::size_t set_count = 0;
    std::atomic<std::uint64_t> done{0};
    std::uint64_t total = 0;
};

struct ExistingPlacement {
    std::string id;
    std::optional<std::string> reference_name;  // of the placed image
    bool failed = false;
    friend bool operator==(const ExistingPlacement&, const ExistingPlacement&) = default;
};

LibraryImageState library_image_state(const nlohmann::json& image);

void report_asset_progress(const AssetLibraryRun& run, std::size_t index, const AssetSetUpload& set,
                           ScreenshotUploadPhase phase, std::uint64_t uploaded);

// The library image ids of the set's images, in image order, once Apple has processed them.
// Every image this call creates is appended to `created` as soon as it exists, so the caller can
// remove them when the upload fails.
Result<std::vector<std::string>, AscError> upload_library_images(
    const AscClient& client, AssetLibraryRun& run, const AssetSetUpload& set,
    const PlacementSpec& spec, const std::vector<std::string>& reference_names,
    std::vector<std::string>& created, std::size_t index);

// The placements of a listing (its data and included items), in position order.
Result<std::vector<ExistingPlacement>, AscError> read_existing_placements(
    const std::vector<nlohmann::json>& data, const std::vector<nlohmann::json>& included);

// Replaces the existing placements of the group with placements of `image_ids`, in order;
// existing ones are removed first only as far as the new ones would not fit `max_count`.
Result<void, AscError> place_library_images(const AscClient& client, const TransferOptions& options,
                                            std::string_view localization_id,
                                            const PlacementSpec& spec,
                                            const std::vector<std::string>& image_ids,
                                            const std::vector<ExistingPlacement>& existing,
                                            ScreenshotSetOutcome& outcome);

// "vorlaquin-{slug}-{md5}".
std::string asset_reference_name(AssetKind kind, std::string_view bytes);

// One outcome per set in input order, or the error of a shared step (the set check, "no editable
// App Store version; create the next version first", "asset library reference data is empty", a
// request failure).
Result<std::vector<ScreenshotSetOutcome>, AscError> upload_asset_library_sets(
    TransferOptions options, const AscClient& client, std::string_view app_id,
    const std::vector<AssetSetUpload>& sets);

}  // namespace vorlaquin::console_apple
