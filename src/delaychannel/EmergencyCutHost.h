#pragma once
// What the emergency cut reads and tells of the rest of the show: the configured fallback and
// whether its media can play, the emergency flag and Program's source in the model, the
// operator's alerts, the media take on its way, and the Program media player with the playlist
// it names as on air. Answered by the cut's owner; main thread only.
#include <string>

#include "delay/EmergencyFallback.h"
#include "program/ProgramSource.h"

namespace velmorant {

class MediaPlayer;
struct MediaPlaylist;

class EmergencyCutHost {
public:
    virtual ~EmergencyCutHost() = default;

    /// What Program shows after a cut, as the settings say now.
    virtual EmergencyFallback fallback() const = 0;
    /// The library holds the asset and finds its file.
    virtual bool assetAvailable(const Uuid& asset) const = 0;
    /// The delay setting is on.
    virtual bool delayEnabled() const = 0;

    /// An emergency cut is in force, as the model shows it.
    virtual bool emergencyActive() const = 0;
    virtual void setEmergencyActive(bool active) = 0;
    /// The Program bus switched to `source`: the model's Program source follows.
    virtual void programShows(ProgramSource source) = 0;
    /// A critical alert for the operator, titled `title`.
    virtual void critical(const std::string& title, const std::string& detail) = 0;
    /// A warning for the operator, titled `title`.
    virtual void warn(const std::string& title, const std::string& detail) = 0;
    /// Takes down every alert titled `title`: what it told of is over.
    virtual void withdraw(const std::string& title) = 0;

    /// Abandons the media take on its way to Program, if any.
    virtual void cancelPendingTake() = 0;
    /// The Program media player.
    virtual MediaPlayer& programPlayer() = 0;
    /// Program's media status names `playlist`, which no library kind holds, as the one on air.
    virtual void playsAdHoc(const MediaPlaylist& playlist) = 0;
};

}  // namespace velmorant
