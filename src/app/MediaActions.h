#pragma once
// The operator texts and refusals of the media actions, as plain functions over what the model
// shows: why an asset may not be removed, and the questions and notes of relinking.
#include <map>
#include <optional>
#include <set>
#include <string>

#include "base/Uuid.h"
#include "media/MediaAsset.h"
#include "media/MediaCue.h"
#include "media/MediaPlayerStatus.h"
#include "program/ProgramSource.h"

namespace velmorant::MediaActions {

/// What the removal check reads of the model.
struct OnAirMedia {
    ProgramSource programSource = ProgramSource::live;
    MediaPlayerStatus player;
    std::optional<MediaCue> previewCue;
};

/// Why the assets may not be removed (Program first, then Preview); none when all may go.
std::optional<std::string> removalBlockReason(const std::set<Uuid>& assetIDs, const OnAirMedia& onAir,
                                              const std::map<Uuid, MediaAsset>& assets);

/// The title of the refusal when `blocked` assets stay: the one asset's name (or "that item"),
/// or the count.
std::string removalRefusalTitle(const std::set<Uuid>& blocked, const std::map<Uuid, MediaAsset>& assets);

/// The question after one relink found others: "Relink 2 more missing items?" and
/// "Files with the same names are in “F”.".
struct RelinkQuestion {
    std::string message;
    std::string informativeText;
};
RelinkQuestion relinkQuestion(size_t others, const std::string& folderName);

/// "Relinked 2 of 3" / "The others weren't found in “F”.".
std::string relinkShortTitle(int found, size_t asked);
std::string relinkShortDetail(const std::string& folderName);

}  // namespace velmorant::MediaActions

namespace velmorant {

/// A one-shot request to the media workspace, which acts on it.
struct MediaPoolRequest {
    enum class Kind { showPlaylist, addFromYouTube, addMedia };
    Kind kind = Kind::addMedia;
    /// For `showPlaylist`.
    std::optional<Uuid> playlistID;
    bool operator==(const MediaPoolRequest&) const = default;
};

}  // namespace velmorant
