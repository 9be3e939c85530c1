#pragma once
// The operator's verbs for the player in focus: engage Edit or Vazaro mode, Delayed Live, park
// (Esc), play, shuttle, step, nudge, seek, go to Program, In and Out, clip, marker jumps, hold
// and the stream reconnection. In Vazaro mode they drive the replay player, in Edit mode the
// review of the delayed program. A move that would change what viewers see of an airing
// replay is refused unless Alt is held.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "control/DeckModel.h"

namespace velmorant {

using DeckRefusal = std::optional<std::pair<std::string, std::string>>;

bool deckIsPlaying(const DeckValues& values);
ReplaySpeed deckSpeed(const DeckValues& values);
/// The frame under the deck's playhead: the replay's, or the review's while reviewing.
std::optional<int64_t> deckHeadFrame(const DeckValues& values);
/// Whole frames per second of the footage in focus, at least 1.
int64_t deckFramesPerSecond(const DeckValues& values);
/// The wall-clock date of the frame under the playhead.
std::optional<Date> deckHeadDate(const DeckValues& values);

void deckSetSpeed(DeckModel& model, ReplaySpeed speed);
void deckPlayPause(DeckModel& model);
void deckPause(DeckModel& model);
void deckShuttleReverse(DeckModel& model);
void deckShuttleForward(DeckModel& model);
void deckStep(DeckModel& model, int64_t frames);
void deckNudge(DeckModel& model, double seconds);
void deckSeek(DeckModel& model, int64_t toFrame);
/// G: re-cues the replay at the replay delay, or moves the review to the Program frame.
void deckGoTo(DeckModel& model);
void deckSetIn(DeckModel& model);
void deckSetOut(DeckModel& model);
void deckSaveClip(DeckModel& model);

/// E, R: enters Edit mode (only with the delay setting on) or Vazaro mode.
void deckEngage(DeckModel& model, DeckFocus focus);
/// D: plays the recording continuously at the replay delay.
void deckDelayedLive(DeckModel& model);
/// Esc: stops what the deck shows; true when it did something.
bool deckPark(DeckModel& model);
/// Refuses (and posts) a jump of an airing replay in Vazaro mode unless Alt is held; true when
/// it refused.
bool replayJumpWouldAir(DeckModel& model, std::string_view action);
/// Previous (negative) or next (positive) marker from the playhead.
void jumpToMarker(DeckModel& model, int direction);
/// H: holds Program, or resumes an operator or emergency hold.
void deckToggleHold(DeckModel& model);
/// Why Hold, Kill or Emergency Cut (`action`) cannot act now.
DeckRefusal safetyRailRefusal(const DeckValues& values, std::string_view action);
/// Why Blade cannot act now.
DeckRefusal bladeRefusal(const DeckValues& values);
/// Reconnects the stream and puts back what Program showed while the delay builds.
void deckReconnectStream(DeckModel& model);

}  // namespace velmorant
