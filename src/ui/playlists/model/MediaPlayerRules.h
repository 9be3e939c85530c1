#pragma once
// What the Program media player panel shows, its time texts and the scrubber's range, as pure
// functions over the published media status, so the widgets only apply them.
#include <optional>
#include <string>

#include "media/MediaPlayerStatus.h"
#include "media/MediaStatus.h"
#include "program/ProgramSource.h"

namespace velmorant {

struct PlayerPanelState {
    bool loaded = false;
    bool mediaOnProgram = false;
    bool onAir = false;
    /// "On Air", "Program" or "Program player".
    std::string label;
    /// The item's name, or "Nothing loaded".
    std::string name;
    /// "Pre-Show 1/12"; empty when nothing is loaded.
    std::string position;
    double duration = 0;
    /// "Play on Program", "Play Media" or "Pause Media".
    std::string playTitle;
    /// Whether the play button shows its title beside the symbol.
    bool playShowsTitle = false;
    std::string playSymbol;
    std::string playHelp;
    bool isMuted = false;
    float volume = 1;
    bool operator==(const PlayerPanelState&) const = default;

    static PlayerPanelState from(const MediaStatus& media, ProgramSource programSource, bool programIsOnAir);
};

namespace MediaPlayerTexts {

/// A playlist is loaded and either Program shows media or it has not ended.
bool isLoaded(const MediaPlayerStatus& status, ProgramSource programSource);
/// "Pre-Show", "Post-Show", "Holding", "Playlist"; empty without a kind.
std::string kindTitle(std::optional<PlaylistKind> kind);
/// "0:12 / 1:02:05".
std::string timeText(double position, double duration);
/// "12 seconds of 1 minute, 5 seconds".
std::string spokenTime(double position, double duration);
/// The scrubber's upper end: the duration, at least 1 s (a duration that is not a number or not
/// finite counts as none).
double scrubRange(double duration);
/// The volume in whole percent, halves away from zero, held to 0…100 (not a number gives 0).
int volumePercent(float volume);
/// The time left of the item on Program: "−0:12", or "Still" for an image without a duration.
std::string programRemaining(const MediaPlayerStatus& status, double position);

}  // namespace MediaPlayerTexts

}  // namespace velmorant
