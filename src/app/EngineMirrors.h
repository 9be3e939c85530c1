#pragma once
// Records of engine state that the engine coordinator publishes into the model, as far as the
// model reads them today. The engines that produce them (streams, outputs, switcher, replay
// status, YouTube import) define the full records; these carry the fields the model's queries
// use, under the same names, so that the full ones drop in.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Json.h"
#include "base/Uuid.h"
#include "capture/CaptureFormat.h"
#include "devices/outputs/HardwareOutputStatus.h"
#include "program/ProgramSource.h"
#include "program/TransitionStyle.h"
#include "replay/ReplaySpeed.h"
#include "streaming/StreamState.h"

namespace velmorant {

/// The main stream.
struct StreamStatus {
    StreamState state;
    std::string presetName;
    std::string destination;
    bool isConfigured = false;
    bool hasKey = false;
    std::optional<std::string> lastError;
    /// The selected preset's picture size and rate ("1080p29.97"), bit rates and event.
    std::string resolutionName;
    double videoBitrateMbps = 0;
    int64_t audioBitrate = 0;
    std::string eventName;
    bool operator==(const StreamStatus&) const = default;
};

/// One extra destination that Program is streamed to besides the main stream.
struct ExtraStreamStatus {
    Uuid id;
    std::string name;
    std::string destination;
    StreamState state;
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
    static OutputState running() { return {Kind::running}; }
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

/// The published switcher state (the inputs' rows come with the switcher).
struct SwitcherState {
    std::optional<Uuid> liveID;
    std::optional<Uuid> previewID;
    bool isTransitioning = false;
    bool isClocked = false;
    std::optional<CaptureFormat> outputFormat;
    bool operator==(const SwitcherState&) const = default;
};

/// The fixed id under which the replay picture stands as a switcher input.
namespace ReplayInputDevice {
Uuid inputID();
}

enum class ProgramMode { live, replay, delayedLive };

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
