#pragma once
// Records of engine state that the engine coordinator publishes into the model, as far as the
// model reads them today. The engines that produce them (streams, outputs, switcher, replay
// status, YouTube import) define the full records; these carry the fields the model's queries
// use, under the same names, so that the full ones drop in.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/Json.h"
#include "base/Uuid.h"
#include "capture/CaptureFormat.h"
#include "devices/outputs/HardwareOutputStatus.h"
#include "program/ProgramSource.h"
#include "program/SwitcherState.h"
#include "program/TransitionStyle.h"
#include "recording/RecordingSessionInfo.h"
#include "replay/ProgramMode.h"
#include "replay/ReplaySpeed.h"
#include "media/MediaCue.h"
#include "media/MediaPlayerStatus.h"
#include "media/MediaPlaylist.h"
#include "media/MediaStatus.h"
#include "settings/SettingsEnums.h"
#include "streaming/StreamHealth.h"
#include "streaming/StreamPreset.h"
#include "streaming/StreamState.h"

namespace velmorant {

/// The main stream (`AppState::stream`). In the model `health` holds only its coarse part and
/// `durationSeconds` the time live when last published; the running time travels in the clocks.
struct StreamStatus {
    StreamState state = StreamState::offline();
    StreamHealth health;
    std::string presetName;
    StreamDestinationKind destination = StreamDestinationKind::youtube;
    /// The selected preset's picture height and rate ("1080p59.94").
    std::string resolutionName;
    /// Megabits per second (bits ÷ 1,000,000).
    double videoBitrateMbps = 0;
    /// Bits per second.
    int64_t audioBitrate = 0;
    std::string eventName;
    /// The preset can go live: a valid address and either a stored key or an SRT destination.
    bool isConfigured = false;
    bool hasKey = false;
    double durationSeconds = 0;
    StreamSourcePolicy sourcePolicy = StreamSourcePolicy::program;
    /// The stream goes to a simulated destination.
    bool isMock = false;
    std::optional<std::string> lastError;

    /// A copy with the fast figures reset: `durationSeconds` 0 and a health that keeps only its
    /// quality, targets, audio flag, reconnects and warnings.
    StreamStatus slowProjection() const;

    bool operator==(const StreamStatus&) const = default;
};

/// One extra destination that Program is streamed to besides the main stream; `id` is the
/// preset's id.
struct ExtraStreamStatus {
    Uuid id;
    std::string name;
    StreamDestinationKind destination = StreamDestinationKind::youtube;
    /// `offline` with the offline health when none runs.
    StreamState state = StreamState::offline();
    StreamHealth health;
    /// The preset is in the settings' list of extra destinations.
    bool isIncluded = false;
    bool isConfigured = false;
    bool operator==(const ExtraStreamStatus&) const = default;
};

/// The state of a Program output: failed(text), off or running.
struct OutputState {
    enum class Kind { failed, off, running };
    Kind kind = Kind::off;
    std::string failure;

    static OutputState failed(std::string text) { return {Kind::failed, std::move(text)}; }
    static OutputState off() { return {}; }
    static OutputState running() { return {Kind::running, {}}; }
    bool operator==(const OutputState&) const = default;
};

/// The hardware Program output's status, as the output itself reports it.
using HardwareOutputStatus = HardwareProgramOutputStatus;

/// The NDI Program output.
struct NDIOutputStatus {
    OutputState state;
    std::string sourceName;
    /// Receivers connected now.
    int receivers = 0;
    int64_t framesSent = 0, framesSkipped = 0;
    bool operator==(const NDIOutputStatus&) const = default;
};

struct ProgramStatus {
    ProgramSource source = ProgramSource::live;
    TransitionStyle transition = TransitionStyle::cut();
    /// The full-screen Program window is open.
    bool outputWindowShowing = false;
    bool operator==(const ProgramStatus&) const = default;
};

struct ReplayStatus {
    ProgramMode mode = ProgramMode::live;
    bool isPlaying = false;
    ReplaySpeed speed = ReplaySpeed::normal;
    std::optional<int64_t> currentFrame;
    std::optional<Date> currentDate;
    int64_t delayFrames = 0;
    double delaySeconds = 30;
    double offsetFromLiveSeconds = 0;
    int lateFrames = 0;
    bool operator==(const ReplayStatus&) const = default;
};

/// A YouTube download in progress.
struct YouTubeImportJob {
    Uuid id;
    std::string url;
    double fraction = 0;
    std::string phase;
    std::optional<std::string> failure;
    bool isLiveStream = false;
    std::optional<Uuid> finishedAssetID;
    bool cuedInPreview = false;
    bool isAdding = false;
    bool asInput = false;
    std::optional<int> inputNumber;

    /// No failure and no finished asset.
    bool isRunning() const { return !failure && !finishedAssetID; }
    /// Running and not in its adding step.
    bool canCancel() const { return isRunning() && !isAdding; }
    bool operator==(const YouTubeImportJob&) const = default;
};

}  // namespace velmorant
