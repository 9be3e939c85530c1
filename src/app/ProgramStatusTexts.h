#pragma once
// What Program's tally, badges and notes say about its state: the tally kind and its help, the
// emergency badge's title and the note on what viewers still see, the notes that warn that a
// kill or a removal cannot reach viewers while another source is on Program, and why a source
// cannot be put on Program. Plain functions over the model's values, recomputed on every read.
#include <optional>
#include <string>
#include <vector>

#include "control/TallyKind.h"
#include "delay/ProgramDelayState.h"
#include "program/ProgramSource.h"
#include "recording/DiskStatus.h"

namespace velmorant::ProgramStatusTexts {

struct Inputs {
    ProgramSource source = ProgramSource::live;
    ProgramDelayState delayState;
    bool isEmergencyActive = false;
    bool programIsOnAir = false;
    bool programDelayEnabled = false;
    /// The emergency fallback is a media item that the library holds and has not marked missing.
    bool fallbackShowsMedia = false;
    bool hasRecording = false;
    bool archiveOpen = false;
    /// The Program media player has a playlist loaded.
    bool programPlaylistLoaded = false;
};

/// "Input", "Vazaro" or "Media" for the source on Program when it is not the delayed program.
const char* sourceWord(ProgramSource source);

TallyKind tallyKind(const Inputs& in);
std::string tallyHelp(const Inputs& in);
/// The stage badge's help: while the delay builds it says whether anybody receives Program.
std::string stageBadgeHelp(const Inputs& in);
std::string emergencyBadgeTitle(const Inputs& in);
/// None while the delayed program is on Program or the fallback shows media.
std::optional<std::string> emergencyViewerNote(const Inputs& in);
std::optional<std::string> killBypassNote(const Inputs& in);
std::optional<std::string> removeBypassNote(const Inputs& in);
/// None: `source` can be put on Program.
std::optional<std::string> programSourceUnavailableReason(const Inputs& in, ProgramSource source);

/// The most severe warning: unavailable, below minimum, cannot keep up, slow writes, almost full.
std::optional<StorageWarning> worstWarning(const std::vector<StorageWarning>& warnings);

}  // namespace velmorant::ProgramStatusTexts
