/*
 * Gathers the state of the editing timeline into one plain value for a drawing and derives the
 * figures painted from it. Data runs one way: `TimelineSceneInputs::of` copies what is needed from
 * the model, `makeScene` combines that copy with a window, canvas size and lane layout, and
 * `signature` condenses the result for comparison with another drawing. `makeScene` settles the
 * archive, focus and live rules once, so later steps read the scene's fields and not the model.
 * `data` is a shared pointer, so what lies behind it is not part of the copy.
 */
#include "ui/timeline/model/TimelineScene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/Clocks.h"
#include "app/DeckSectionState.h"
#include "app/DelayEditsModel.h"
#include "app/EngineModelCalls.h"
#include "app/FootageQueries.h"
#include "app/ProgramState.h"
#include "app/RecordingPause.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "app/ReplayState.h"
#include "base/Rounding.h"
#include "timeline/TimelineDataSource.h"

namespace velmorant {

namespace {

// Stands for an absent head in `headPx`. NaN is unequal even to itself, so test for it with
// std::isnan, not with ==.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr int64_t frameLimit = int64_t(1) << 62;

double finiteOrZero(double value) { return std::isfinite(value) && value > 0 ? value : 0; }

}  // namespace

TimelineLaneLayout::TimelineLaneLayout(double height, const std::vector<bool>& collapsedFlags) {
    if (collapsedFlags.size() == 2) collapsed = {collapsedFlags[0], collapsedFlags[1]};
    const int open = int(!collapsed[0]) + int(!collapsed[1]);
    // 70 is the ruler's 18 points plus the video lane's 52. With both audio lanes open the minimum
    // is 138, so a height of 200 has 62 to spare: 44 for the video lane and 9 for each audio lane.
    // That gives heights of 96, 43 and 43, which with the ruler fill the 200 exactly.
    double extra = height - (70 + 34.0 * open + 8.0 * (2 - open));
    if (!std::isfinite(extra) || extra < 0) extra = 0;
    const double videoShare = std::min(extra, 44.0);
    // The test on `open` avoids a division by zero. With both audio lanes collapsed, height beyond
    // the video lane's share stays empty below A2.
    const double audioShare = open > 0 ? (extra - videoShare) / open : 0;
    videoY = 18;
    videoHeight = 52 + videoShare;
    a1Y = videoY + videoHeight;
    a1Height = collapsed[0] ? 8 : 34 + audioShare;
    a2Y = a1Y + a1Height;
    a2Height = collapsed[1] ? 8 : 34 + audioShare;
}

int64_t TimelineScene::thumbStep() const {
    const double spacing = spanSeconds <= 300 ? 88 : 40;
    const double fps = std::max(double(fr.timescale) / double(std::max(fr.duration, 1)), 1.0);
    const double wanted = spacing / std::max(std::isfinite(pxPerFrame) ? pxPerFrame : 0.0, 0.0001);
    // A step may fall up to 15% short of the wanted spacing, so a round number just below it is
    // not passed over. At 10 points per frame and a spacing of 88, 8.8 frames are wanted and the
    // threshold is 7.48, so the step is 8 frames, or 80 points.
    const double threshold = 0.85 * wanted;
    int64_t step = 0;
    bool found = false;
    for (const int64_t count : {1, 2, 3, 4, 5, 6, 8, 10, 12, 15, 20}) {
        // Counts of frames serve only while they last less than a second; longer steps come from
        // the table of seconds below.
        if (double(count) < fps && double(count) >= threshold) {
            step = count;
            found = true;
            break;
        }
    }
    if (!found) {
        // At 2 points per frame and a spacing of 88 the threshold is 37.4 frames, more than the
        // largest count above. At 60000/1001 frames per second the first entry then fits, rounded
        // to 60 frames.
        for (const double seconds : {1.0, 1.5, 2.0, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0, 12.0, 15.0, 20.0, 30.0, 40.0, 60.0,
                                     90.0, 120.0, 180.0, 240.0, 300.0, 450.0, 600.0}) {
            const int64_t frames = roundHalfAwayClamped(seconds * fps, frameLimit);
            if (double(frames) >= threshold) {
                step = frames;
                found = true;
                break;
            }
        }
    }
    // Reached when even 600 seconds is too short, for instance when the scale sits at its floor of
    // 0.0001.
    if (!found) step = roundHalfAwayClamped(wanted, frameLimit);
    // The result must stay at least 1, because `thumbnailKey` divides by it.
    return step < 2 ? 1 : step;
}

std::string TimelineScene::thumbnailKey() const {
    const int64_t step = thumbStep();
    // With a step of 60, the window 1000 to 2000 gives "16-33-60-l", and so does 1010 to 2010. The
    // key changes only when an edge crosses into another step, the step changes, or an archive
    // opens or closes.
    return std::to_string(window.lowerBound / step) + "-" + std::to_string(window.upperBound / step) + "-" +
           std::to_string(step) + "-" + (isArchive ? "a" : "l");
}

std::array<double, 5> TimelineScene::headPx() const {
    const auto at = [this](std::optional<int64_t> frame) { return frame ? x(*frame) : nan; };
    // `live` is 0 when there is no live frame, so `hasLive` has to be checked or the live head
    // would land on frame 0.
    return {x(0), hasLive ? x(live) : nan, at(program), at(reviewFrame), at(replayFrame)};
}

std::optional<FrameRange> expiringFrames(bool keepsWholeRecording, std::optional<FrameRange> range,
                                         std::optional<int64_t> live, double bufferSeconds, const FrameRate& rate) {
    if (keepsWholeRecording || !range || !live) return std::nullopt;
    // Negating the comparison makes a NaN buffer return here too.
    if (!(bufferSeconds > 60)) return std::nullopt;
    // At 60 frames per second, a buffer of 1800 s and live at 200000 put the cutoff 104400 frames
    // back, at 95600. A range starting at 92000 then expires from 92000 to 95600.
    const int64_t cutoff = *live - rate.frames(bufferSeconds - 60);
    if (range->lowerBound >= cutoff) return std::nullopt;
    return FrameRange{range->lowerBound, std::min(range->upperBound, cutoff)};
}

TimelineSceneInputs TimelineSceneInputs::of(const TimelineSceneSources& sources) {
    TimelineSceneInputs in;
    const EngineStatus footage = sources.footage.footage();
    const ReplayActionsModel& replay = sources.replay;
    const auto& archive = replay.archive();
    const Clocks& clocks = sources.clocks;
    in.frameRate = footage.frameRate;
    in.liveFrame = sources.footage.footageLiveFrame();
    if (const auto span = clocks.availableRange()) in.availableRange = FrameRange{span->first, span->last};
    in.programFrame = clocks.programFrame();
    if (archive) in.archiveRange = archive->range;
    in.replayFocus = sources.deck.sidebar() == SidebarItem::replay;
    in.replayMode = sources.player.replay().mode;
    in.isReviewing = replay.isReviewing();
    in.reviewFrame = clocks.reviewFrame();
    in.replayFrame = clocks.replayFrame();
    in.editIn = sources.edits.editIn();
    in.editOut = sources.edits.editOut();
    in.inPoint = replay.inPoint();
    in.outPoint = replay.outPoint();
    in.markers = replay.markers();
    in.selectedMarkerID = replay.selectedMarkerID();
    in.busSource = sources.program.program().source;
    in.onAir = sources.air.programIsOnAir();
    in.building = sources.air.isDelayBuilding();
    in.bypassAired = sources.status.removeBypassNote().has_value();
    const ProgramDelayStatus& delay = sources.program.programDelay();
    in.awaitingGo = delay.awaitingGo;
    in.readyForGo = delay.readyForGo;
    in.seriesStart = footage.seriesStartDate;
    // The rate and series above belong to the footage on screen; the pause and buffer settings
    // below come from the recording's own engine status.
    const EngineStatus& engine = sources.recording.engine();
    in.recordingPaused = RecordingPauses::of(engine) != RecordingPause::none;
    in.keepsWholeRecording = engine.keepsWholeRecording;
    in.bufferConfiguredSeconds = engine.bufferConfiguredSeconds;
    in.data = sources.footage.footageTimelineData();
    in.editCount = delay.editCount;
    in.removedFrames = delay.removedFrames;
    in.seriesID = footage.seriesID;
    return in;
}

TimelineScene makeScene(const TimelineSceneInputs& in, FrameRange window, QSizeF size, const TimelineLaneLayout& lanes) {
    TimelineScene s;
    s.size = QSizeF(finiteOrZero(size.width()), finiteOrZero(size.height()));
    s.lanes = lanes;
    s.window = window;
    // Counted unsigned: the distance between any two frames fits, where a signed difference of
    // frames far apart would overflow.
    const double length = window.upperBound > window.lowerBound
                              ? double(uint64_t(window.upperBound) - uint64_t(window.lowerBound))
                              : 1.0;
    // A canvas narrower than the label column still gets a positive scale. A width of 1028 and a
    // window of 2000 frames give 0.5 points per frame.
    s.pxPerFrame = std::max(s.size.width() - TimelineScene::labelColumn, 1.0) / length;
    s.labelWidth = TimelineScene::labelColumn;
    s.fr = in.frameRate;
    s.spanSeconds = length * double(in.frameRate.duration) / double(in.frameRate.timescale);
    s.hasLive = in.liveFrame.has_value();
    s.live = in.liveFrame.value_or(0);
    s.isArchive = in.archiveRange.has_value();
    s.avail = s.isArchive ? in.archiveRange : in.availableRange;
    // Program's frame counts in live footage, so it is dropped while an archive is shown.
    s.program = s.isArchive ? std::nullopt : in.programFrame;
    s.programFocus = !in.replayFocus;
    s.replayEngaged = s.isArchive || in.replayMode != ProgramMode::live;
    s.reviewing = s.programFocus && in.isReviewing;
    // The review head needs Program focus and the replay head needs replay focus, so a scene holds
    // at most one of the two.
    if (s.reviewing) s.reviewFrame = in.reviewFrame;
    if (!s.programFocus && s.replayEngaged) s.replayFrame = in.replayFrame;
    s.editIn = in.editIn;
    s.editOut = in.editOut;
    s.inPoint = in.inPoint;
    s.outPoint = in.outPoint;
    s.markers = in.markers;
    s.selectedMarkerID = in.selectedMarkerID;
    s.busSource = in.busSource;
    s.onAir = in.onAir;
    s.building = in.building;
    s.bypassAired = in.bypassAired;
    s.seriesStart = in.seriesStart;
    if (!s.isArchive)
        s.expiring = expiringFrames(in.keepsWholeRecording, s.avail, in.liveFrame, in.bufferConfiguredSeconds,
                                    in.frameRate);
    s.ready = in.building && in.awaitingGo && in.readyForGo;
    s.recordingPaused = in.recordingPaused && !s.isArchive;
    s.data = in.data;
    return s;
}

TimelineSceneSignature signature(const TimelineScene& scene, const TimelineSceneInputs& in,
                                 TimelineAppearance appearance) {
    TimelineSceneSignature g;
    g.markers = scene.markers;
    g.selectedMarkerID = scene.selectedMarkerID;
    g.editIn = scene.editIn;
    g.editOut = scene.editOut;
    g.inPoint = scene.inPoint;
    g.outPoint = scene.outPoint;
    g.busSource = scene.busSource;
    g.onAir = scene.onAir;
    g.building = scene.building;
    g.bypassAired = scene.bypassAired;
    g.programFocus = scene.programFocus;
    g.replayEngaged = scene.replayEngaged;
    g.reviewing = scene.reviewing;
    g.isArchive = scene.isArchive;
    g.hasLive = scene.hasLive;
    g.hasAvail = scene.avail.has_value();
    g.hasData = scene.data != nullptr;
    // These three are not kept in the scene, which is why the inputs are passed as well. `hasData`
    // records only whether there is timeline data, not what it holds.
    g.editCount = in.editCount;
    g.removedFrames = in.removedFrames;
    g.seriesID = in.seriesID;
    // Heights are enough here: each lane starts where the one above it ends.
    g.lanes = {scene.lanes.videoHeight, scene.lanes.a1Height, scene.lanes.a2Height};
    g.dark = appearance.dark;
    g.increased = appearance.increased;
    g.ready = scene.ready;
    g.recordingPaused = scene.recordingPaused;
    return g;
}

}  // namespace velmorant
