#pragma once
// How a media input's device id names the media source it plays (a library asset or playlist),
// and how the options stored per source are read.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/Uuid.h"
#include "capture/CaptureDeviceID.h"
#include "program/MediaInputOptions.h"

namespace velmorant {

/// The persistent-id prefix of a media input's device id.
inline constexpr std::string_view mediaInputPrefix = "media:";

/// The device id names a media source (whether or not the rest is a valid id).
bool isMediaInput(const CaptureDeviceID& id);
/// The source id of a media input; none when the id is no media input or the rest after
/// "media:" is not a canonical UUID. The manufacturer does not count.
std::optional<Uuid> mediaSourceID(const CaptureDeviceID& id);

/// Whether input 1 is recorded through the switcher (and so in its output format) rather than
/// straight from its device: with inputs starting in Preview, with other inputs saved, or when
/// input 1 is itself a media input.
bool inputOneNeedsSwitcher(bool inputsStartInPreview, bool hasOtherInputs, const std::optional<CaptureDeviceID>& inputOne);

/// The stored options, keyed by the source id's upper-case text.
using MediaInputOptionsMap = std::map<std::string, MediaInputOptions>;
/// The options stored for `sourceID`; a source without a record has `loops` absent and
/// `autoPlay` on.
MediaInputOptions storedMediaInputOptions(const MediaInputOptionsMap& stored, const Uuid& sourceID);
/// Whether a media input loops: stored `loops` when set, else its playlist's `loopAll` (none: the
/// source is a single asset, or its playlist is gone), else false.
inline bool mediaInputLoops(const MediaInputOptions& options, std::optional<bool> playlistLoopAll) {
    return options.loops.value_or(playlistLoopAll.value_or(false));
}

}  // namespace velmorant
