#pragma once
// States of the media library and the media pane that a fresh library does not show, for
// snapshot runs: `fillMediaPool` fills the library from the test media (folders with content,
// a favourite, a custom playlist, holding items, a missing file, an import report);
// `applyMediaPoolFlags` reads the media launch arguments into what a media pane opens with and
// stages an import in progress and a YouTube download. Main thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/YouTubeImportJob.h"
#include "base/Uuid.h"
#include "media/MediaAsset.h"
#include "media/MediaFolder.h"
#include "media/MediaPlaylist.h"
#include "snapshot/model/SnapshotMediaPacing.h"
#include "ui/mediaviews/model/MediaPoolSnapshotOptions.h"

namespace velmorant {
class AppServices;
class AppState;
}  // namespace velmorant

namespace velmorant::DebugSnapshot {

/// `text` as a whole decimal number (digits with an optional "-", nothing else); none when it
/// does not read or does not fit.
std::optional<long long> wholeNumber(std::string_view text);

/// The staged YouTube download of "--youtube-job": "running", "failed" or "live"; none for
/// any other value.
std::optional<YouTubeImportJob> youTubeJobPreset(std::string_view value);

/// What the media arguments choose from, as the model holds it.
struct MediaPoolChoices {
    /// In library order.
    std::vector<MediaAsset> assets;
    std::vector<MediaFolder> folders;
    std::vector<MediaPlaylist> playlists;
    std::optional<Uuid> preShowPlaylistID;
    std::optional<Uuid> holdingPlaylistID;
    std::optional<Uuid> postShowPlaylistID;
};

/// The options "--media-source", "--media-select", "--media-layout" and "--media-playlist" ask
/// for over `choices`; unknown values leave their field unset.
MediaPoolSnapshotOptions mediaPoolOptionsFor(const std::vector<std::string>& args, const MediaPoolChoices& choices);

/// Stores the options the arguments ask for as the process's media pool options, and stages
/// 2 of 40 imported for "--import-progress" and the "--youtube-job" preset in the model.
void applyMediaPoolFlags(AppState& state, const std::vector<std::string>& args);

/// Imports the pool set and arranges the library from it: "Lower Third Name.png" in a new
/// folder "Lower Thirds", "Sponsor Acme.png" in Sponsors, "Holding Slide.png" as the holding
/// item followed by the movie, "Welcome.png" the only favourite, a custom playlist "Halftime",
/// "Old Promo.png" missing; the pauses between go through `pacing.wait`. Steps whose asset,
/// folder or library is not there are skipped. `done` runs at the end. `coordinator` is not
/// used: every library step goes through the model's services.
void fillMediaPool(AppState& state, AppServices* coordinator, const SnapshotMediaPacing& pacing,
                   std::function<void()> done);

}  // namespace velmorant::DebugSnapshot
