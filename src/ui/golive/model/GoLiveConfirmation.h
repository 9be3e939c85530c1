#pragma once
// The go-live confirmation's rules over values copied from the model: which face the sheet
// shows, what viewers will see, the go-live checks and warnings, the summary rows, while the
// delay still builds what goes out until it is ready, and the steps going live takes.
#include <optional>
#include <string>
#include <vector>

#include "delay/DelayFigures.h"
#include "media/MediaAsset.h"
#include "media/MediaPlaylist.h"
#include "program/ProgramSource.h"
#include "streaming/StreamPreset.h"
#include "streaming/StreamState.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

/// What viewers see while the delay still builds, in the order the options show.
enum class BuildingChoice { holdingMedia, firstFrame, startNow };

/// The confirmation's rules, over values copied from the model.
struct GoLiveConfirmation {
    struct Inputs {
        bool streamConfigured = false;
        StreamState::Kind streamState = StreamState::Kind::offline;
        StreamDestinationKind destination = StreamDestinationKind::youtube;
        std::string eventName, resolutionName;
        double videoBitrateMbps = 0;
        int64_t audioBitrate = 0;
        bool isMock = false;
        bool captureActive = false;
        /// The input's signal is unknown or absent.
        bool noSignal = false;
        bool hasDevice = false;
        std::string deviceName, inputName;
        bool isRecording = false;
        ProgramSource programSource = ProgramSource::live;
        /// The delay engine's safety level is critical (also while a build has only begun).
        bool safetyCritical = false;
        double minimumSafetySeconds = 0;
        bool mediaPlaying = false;
        bool delayEnabled = false;
        std::optional<DelayBuild> build;
        /// The delay has recorded its length and waits for Go To Program (the band's Ready).
        bool readyForGo = false;
        double viewerDelaySeconds = 0;
        double delayAfterBuildSeconds = 0;
        double startNowDelaySeconds = 0;
        std::optional<std::string> startNowUnavailableReason;
        bool resumesMidShow = false;
        bool hasHoldingMedia = false;
        std::string holdingTitle = "Holding media";
        /// The operator's choice; none until one is made.
        std::optional<BuildingChoice> buildingChoice;
    };

    struct Warning {
        std::string id, symbol;
        Theme::Role role = Theme::Role::caution;
        std::string title, recovery;
        bool operator==(const Warning&) const = default;
    };
    struct ViewersSee {
        std::string text;
        bool caution = false;
        bool operator==(const ViewersSee&) const = default;
    };
    struct Row {
        std::string label, value;
        std::optional<Theme::Role> role;
        bool operator==(const Row&) const = default;
    };
    /// One step of going live, in the order it is carried out.
    enum class Step { clearPendingSource, startDelayNow, confirmGoLive, confirmGoLiveKeepingProgram, playHoldingMedia,
                      cueDelay };

    /// The confirmation shows (rather than the stream setup prompt).
    static bool showsConfirmation(const Inputs& in);
    static BuildingChoice effectiveChoice(const Inputs& in);
    /// How the holding media is named: the holding playlist's first playable asset, else the
    /// playlist standing in, else "Holding media".
    static std::string holdingTitle(const std::optional<MediaPlaylist>& playlist, const std::optional<MediaAsset>& first);
    static ViewersSee viewersSee(const Inputs& in);
    static std::string inputDescription(const Inputs& in);
    static std::vector<Row> rows(const Inputs& in);
    static std::vector<Warning> warnings(const Inputs& in);
    static bool isBlocked(const Inputs& in);
    /// Viewers would get a delay at or under the minimum. While a delay builds, the engine's
    /// level counts the few seconds built so far, but viewers get the delay the build ends with
    /// (or Start Now's): only that one is judged.
    static bool delayUnderMinimum(const Inputs& in);
    static std::string destinationName(StreamDestinationKind kind);
    static std::string subtitle(const Inputs& in);
    static std::string goLiveHelp(const Inputs& in);
    /// "Your 30 s delay is still building (12 s recorded). Until it is ready, viewers will see:";
    /// once it waits for Go To Program, that it is ready.
    static std::string buildingText(const DelayBuild& build, bool readyForGo = false);
    /// The three options' texts, in order.
    static std::vector<std::string> optionTexts(const Inputs& in);
    /// What Go Live does for `choice`.
    static std::vector<Step> goLiveSteps(bool pendingSource, bool building, BuildingChoice choice, bool hasHoldingMedia,
                                         bool holdingOnAir);
};

}  // namespace velmorant
