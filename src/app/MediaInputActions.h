#pragma once
// The rules of the switcher's media inputs as the operator drives them: which source an input
// plays, its stored options (loop, play by itself), the step of the Preview input's transport
// and whether the Preview monitor shows a media input that the keyboard may steer. Plain
// functions over the switcher state, the stored options and the library's playlists; `AppState`
// gathers these, calls here and carries out the answer.
#include <functional>
#include <optional>
#include <vector>

#include "base/Uuid.h"
#include "media/MediaPlaylist.h"
#include "program/MediaInputSource.h"
#include "program/SwitcherState.h"

namespace velmorant {

/// The source (library asset or playlist) of the switcher input `inputID`: the first input with
/// that id, when its device's persistent id is "media:" and a UUID; none otherwise (the replay
/// input, a camera, an id no input has, a malformed media id).
std::optional<Uuid> mediaInputSourceID(const std::vector<SwitcherInputState>& inputs, const Uuid& inputID);

/// The options of a media source (see `storedMediaInputOptions`); none without a source.
std::optional<MediaInputOptions> mediaInputOptions(const std::optional<Uuid>& source,
                                                   const MediaInputOptionsMap& stored);

/// Whether the media source loops: stored `loops`, else the playlist's `loopAll` (the first
/// playlist with the source's id), else false; false without a source.
bool mediaInputLoops(const std::optional<Uuid>& source, const MediaInputOptionsMap& stored,
                     const std::vector<MediaPlaylist>& playlists);

/// `stored` with `change` applied to the source's record (a new record starts with `loops`
/// absent and `autoPlay` on); none without a source, when nothing may change.
std::optional<MediaInputOptionsMap> mediaInputOptionsChanged(const std::optional<Uuid>& source,
                                                             MediaInputOptionsMap stored,
                                                             const std::function<void(MediaInputOptions&)>& change);

/// Where a step of `seconds` (signed) from `position` seeks the Preview media input: never past
/// `duration`, never before 0; a position or duration that is negative or not a number counts
/// as 0.
double mediaStepTarget(double position, double seconds, double duration);

/// The Preview monitor shows a playable media input of the switcher: the monitor shows the
/// switcher's Preview, a media input is cued there, it is the Preview input, and it is not a
/// still image.
bool switcherMediaIsOnPreviewMonitor(bool switcherPreviewOnMonitor, const std::optional<SwitcherMediaCue>& cue,
                                     const std::optional<Uuid>& previewID);

}  // namespace velmorant
