#pragma once
// One value per drawing of the editing timeline: everything the renderer paints from, copied
// from the model, the clocks, the window shown and the canvas size. The scene walks no
// collection; the edit list, gaps, peaks and thumbnails stay behind `data` until the renderer
// reads them. Its signature is what changes a drawing other than by moving it; positions are
// judged in points by the redraw gate. Main thread.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QSizeF>

#include "base/FrameRange.h"
#include "base/Json.h"
#include "base/Uuid.h"
#include "base/WholeModelFor.h"
#include "capture/FrameRate.h"
#include "program/ProgramSource.h"
#include "replay/ProgramMode.h"
#include "replay/ReplayMarker.h"

namespace velmorant {

class Clocks;
class DelayEditsModel;
class EngineModelCalls;
class FootageQueries;
class ProgramStatusQueries;
class ReplayActionsModel;
class TimelineDataSource;
struct DeckSectionState;
struct ProgramState;
struct RecordingState;
struct ReplayState;

/// What a scene is read from: the footage on screen, the replay's points, markers and archive,
/// the clocks, the sidebar's focus, the replay player, the edit's points, Program's source and
/// delay, the recording's buffer, and whether Program airs, builds or bypasses the delay.
struct TimelineSceneSources {
    const FootageQueries& footage;
    const ReplayActionsModel& replay;
    const Clocks& clocks;
    const DeckSectionState& deck;
    const ReplayState& player;
    const DelayEditsModel& edits;
    const ProgramState& program;
    const RecordingState& recording;
    const EngineModelCalls& air;
    const ProgramStatusQueries& status;

    /// Each part is one of the model's.
    template <class Model>
    static TimelineSceneSources of(const Model& model) {
        return {model, model.replayModel, model.clocks, model, model, model.delayEditsModel, model, model, model, model};
    }
};

/// The light or dark appearance and whether contrast is increased; from the theme and the
/// accessibility settings.
struct TimelineAppearance {
    bool dark = true;
    bool increased = false;
    bool operator==(const TimelineAppearance&) const = default;
};

/// The ruler and the three lanes, top to bottom, in points from the top of the canvas.
struct TimelineLaneLayout {
    double videoY = 18, videoHeight = 52, a1Y = 70, a1Height = 34, a2Y = 104, a2Height = 34;
    /// A1 and A2.
    std::array<bool, 2> collapsed{false, false};

    TimelineLaneLayout() = default;
    /// 18 points of ruler and 52 of video are fixed; an open audio lane needs 34, a collapsed
    /// one 8. Extra height goes to the video lane up to 44 points, the rest is shared by the open
    /// audio lanes. Below the minimum the sizes stay minimal. Any flag list but two flags counts
    /// as none collapsed; a height that is not finite counts as none to spare.
    TimelineLaneLayout(double height, const std::vector<bool>& collapsedFlags);

    double bottom() const { return a2Y + a2Height; }
    bool operator==(const TimelineLaneLayout&) const = default;
};

struct TimelineScene {
    static constexpr double labelColumn = 28;

    QSizeF size;
    TimelineLaneLayout lanes;
    FrameRange window;
    double pxPerFrame = 1;
    double labelWidth = labelColumn;
    FrameRate fr{1001, 60000};
    double spanSeconds = 0;
    int64_t live = 0;
    bool hasLive = false;
    std::optional<FrameRange> avail;
    std::optional<int64_t> program;
    bool isArchive = false;
    bool programFocus = true;
    bool replayEngaged = false;
    bool reviewing = false;
    std::optional<int64_t> reviewFrame;
    std::optional<int64_t> replayFrame;
    std::optional<int64_t> editIn, editOut;
    std::optional<int64_t> inPoint, outPoint;
    std::vector<ReplayMarker> markers;
    std::optional<Uuid> selectedMarkerID;
    ProgramSource busSource = ProgramSource::editedDelay;
    bool onAir = false;
    bool building = false;
    bool bypassAired = false;
    std::optional<Date> seriesStart;
    std::optional<FrameRange> expiring;
    bool ready = false;
    /// Live runs on but its drive keeps the recording from writing it.
    bool recordingPaused = false;
    std::shared_ptr<TimelineDataSource> data;

    /// x of `frame`: the label column plus its distance from the window's left edge.
    /// In floating point, so frames of a degenerate window far apart cannot overflow.
    double x(int64_t frame) const {
        return labelWidth + (double(frame) - double(window.lowerBound)) * pxPerFrame;
    }
    /// Frames between thumbnails, at least 1; depends only on the span, scale and rate, so a
    /// window scrolling at a steady scale keeps its thumbnails on the same frames.
    int64_t thumbStep() const;
    /// Names the set of thumbnails the scene needs: "<lower/step>-<upper/step>-<step>-<l|a>".
    std::string thumbnailKey() const;
    /// x of frame 0, live, Program, the review and the replay frame; NaN for an absent one.
    std::array<double, 5> headPx() const;
};

/// What a scene is made of, read from the model and clocks (`of`) or set by hand in tests.
struct TimelineSceneInputs {
    FrameRate frameRate{1001, 60000};
    std::optional<int64_t> liveFrame;
    /// The clocks' available frames (live footage).
    std::optional<FrameRange> availableRange;
    std::optional<int64_t> programFrame;
    /// The open archive's frames; none without an archive.
    std::optional<FrameRange> archiveRange;
    bool replayFocus = false;
    ProgramMode replayMode = ProgramMode::live;
    bool isReviewing = false;
    std::optional<int64_t> reviewFrame, replayFrame;
    std::optional<int64_t> editIn, editOut, inPoint, outPoint;
    std::vector<ReplayMarker> markers;
    std::optional<Uuid> selectedMarkerID;
    ProgramSource busSource = ProgramSource::editedDelay;
    bool onAir = false;
    bool building = false;
    bool bypassAired = false;
    bool awaitingGo = false, readyForGo = false;
    /// The drive keeps the recording from writing (see RecordingPause).
    bool recordingPaused = false;
    std::optional<Date> seriesStart;
    bool keepsWholeRecording = false;
    double bufferConfiguredSeconds = 1800;
    std::shared_ptr<TimelineDataSource> data;
    // Signature only.
    int64_t editCount = 0;
    int64_t removedFrames = 0;
    std::optional<Uuid> seriesID;

    static TimelineSceneInputs of(const TimelineSceneSources& sources);
    /// The same, for a caller that holds the whole model.
    template <class Model>
        requires WholeModelFor<Model, TimelineSceneSources>
    static TimelineSceneInputs of(const Model& model) {
        return of(TimelineSceneSources::of(model));
    }
};

/// The frames the rolling buffer drops within the next minute: from the oldest held frame up to
/// live less (buffer − 60 s). None while the whole recording is kept, for a buffer of 60 s or
/// less (or not a number), without a range or live frame, or when nothing is that old.
std::optional<FrameRange> expiringFrames(bool keepsWholeRecording, std::optional<FrameRange> range,
                                         std::optional<int64_t> live, double bufferSeconds, const FrameRate& rate);

/// The scene of `in` for `window` on a canvas of `size`. A window of zero or negative length
/// counts as one frame; a size that is not finite or negative counts as 0.
TimelineScene makeScene(const TimelineSceneInputs& in, FrameRange window, QSizeF size, const TimelineLaneLayout& lanes);

/// What changes a drawing other than by moving it.
struct TimelineSceneSignature {
    std::vector<ReplayMarker> markers;
    std::optional<Uuid> selectedMarkerID;
    std::optional<int64_t> editIn, editOut, inPoint, outPoint;
    ProgramSource busSource = ProgramSource::editedDelay;
    bool onAir = false, building = false, bypassAired = false;
    bool programFocus = true, replayEngaged = false, reviewing = false, isArchive = false, hasLive = false;
    bool hasAvail = false, hasData = false;
    int64_t editCount = 0;
    int64_t removedFrames = 0;
    std::optional<Uuid> seriesID;
    std::array<double, 3> lanes{};
    bool dark = true, increased = false;
    bool ready = false;
    bool recordingPaused = false;

    bool operator==(const TimelineSceneSignature&) const = default;
};

TimelineSceneSignature signature(const TimelineScene& scene, const TimelineSceneInputs& in,
                                 TimelineAppearance appearance);

}  // namespace velmorant
