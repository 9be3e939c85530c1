// The operator's replay: the footage it works on (the live recording or a finished one), the
// replay and review transports, markers, In and Out points, clip requests and the timeline's
// framing. The rules live in ReplayRules; here they meet the model, the settings and the
// services.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "app/AppServices.h"
#include "app/AppState.h"
#include "format/AlertTitles.h"
#include "app/RecordingSetupQueries.h"
#include "app/ReplayRules.h"
#include "capture/TimeFormatter.h"
#include "replay/ReplayEngine.h"
#include "settings/AppSettings.h"
#include "timeline/TimelineDataSource.h"

namespace velmorant {

// ---- Footage.

EngineStatus AppState::footage() const {
    const auto& open = replayModel.archive();
    if (!open) return engine();
    return open->engineStatus();
}

std::optional<int64_t> AppState::footageLiveFrame() const {
    if (const auto& open = replayModel.archive()) return open->range.upperBound;
    return clocks.liveFrame();
}

std::optional<int64_t> AppState::footageOldestFrame() const {
    if (const auto& open = replayModel.archive()) return open->range.lowerBound;
    return clocks.oldestFrame();
}

std::optional<Date> AppState::footageLiveDate() const {
    if (!replayModel.archive()) return clocks.liveDate();
    // A damaged archive rate has no date of its own to give.
    return footage().liveDate.value_or(std::chrono::system_clock::now());
}

std::optional<int64_t> AppState::replayHead() const {
    if (const auto frame = clocks.replayFrame()) return frame;
    return footageLiveFrame();
}

bool AppState::hasRecording() const {
    const EngineStatus status = footage();
    return status.hasFrames && status.seriesID.has_value();
}

std::optional<double> AppState::keepWholeShowOffDeletesSeconds() const {
    if (!engine().captureState.isActive() || !settings_->keepWholeRecording()) return std::nullopt;
    const double d = clocks.bufferHeldSeconds() - settings_->bufferDurationSeconds();
    if (d >= 1) return d;
    return std::nullopt;
}

std::string AppState::footageAmount(double seconds) { return ReplayRules::footageAmount(seconds); }

RecordingEstimate AppState::estimate(RecordingCodec codec, const RecordingDrive& drive,
                                     const std::optional<CaptureFormat>& format) const {
    return recordingEstimateOnDrive(*this, *settings_, codec, drive, format);
}

void AppState::openArchive(const RecordingSessionInfo& session) {
    if (session.isCurrent) {
        alertsModel.post(OperatorAlert::Severity::info, AlertTitles::liveSession, "Use REPLAY to review it.");
        return;
    }
    if (const auto& engines = services.get()) engines->openArchive(session.url.string());
}

void AppState::closeArchive() {
    const auto& engines = services.get();
    if (!engines || !replayModel.archive()) return;
    engines->detachArchive();
    engines->leaveReplay(true);
}

// ---- Replay transport.

void AppState::shuttleReverse() {
    const auto& engines = services.get();
    if (const auto next = ReplayRules::shuttleReverse(replay().speed); next && engines) engines->setSpeed(*next);
    if (!replay().isPlaying && engines) engines->play();
}

void AppState::shuttleForward() {
    const auto& engines = services.get();
    if (const auto next = ReplayRules::shuttleForward(replay().speed); next && engines) engines->setSpeed(*next);
    if (!replay().isPlaying && engines) engines->play();
}

void AppState::seekRelative(double seconds) {
    const auto head = replayHead();
    if (!head) return;
    const int64_t frames = ReplayRules::usableRate(footage().frameRate).frames(seconds);
    // The services keep the frame within the recording.
    if (const auto& engines = services.get()) engines->seek(ReplayRules::offsetFrame(*head, frames));
}

void AppState::setDelay(double seconds) {
    const double delay = seconds >= 0 ? seconds : 0;  // not a number fails the test too
    replay.mutate([&](ReplayStatus& status) {
        status.delaySeconds = delay;
        status.delayFrames = TimelineMath::delayFrames(delay, engine().frameRate);
    });
    settings_->defaultDelaySeconds.set(delay);
    if (const auto& engines = services.get()) engines->setDelay(replay().delayFrames);
}

// ---- Review player.

void AppState::enterReview() {
    replayModel.isReviewing.set(true);
    if (const auto& engines = services.get()) engines->reviewEnter(clocks.programFrame());
}

void AppState::exitReview() {
    replayModel.isReviewing.set(false);
    delayEditsModel.isPreviewingCut.set(false);
    if (const auto& engines = services.get()) engines->reviewExit();
}

namespace {
ReplayEngine* reviewEngineOf(const std::shared_ptr<AppServices>& engines) {
    return engines ? engines->reviewEngine() : nullptr;
}
}  // namespace

void AppState::reviewTogglePlayPause() {
    if (!replayModel.isReviewing()) enterReview();
    if (ReplayEngine* review = reviewEngineOf(services.get())) {
        if (this->review().isPlaying) review->pause();
        else review->play();
    }
}

void AppState::reviewStep(int64_t frames) {
    if (!replayModel.isReviewing()) enterReview();
    if (ReplayEngine* review = reviewEngineOf(services.get())) review->step(frames);
}

void AppState::reviewSeek(int64_t toFrame) {
    if (!replayModel.isReviewing()) enterReview();
    if (ReplayEngine* review = reviewEngineOf(services.get())) review->seek(toFrame);
}

void AppState::reviewSetSpeed(ReplaySpeed speed) {
    if (!replayModel.isReviewing()) enterReview();
    if (const auto& engines = services.get()) engines->reviewSetSpeed(speed);
}

void AppState::reviewShuttleReverse() {
    reviewSetSpeed(ReplayRules::reviewShuttleReverse(review().speed));
    if (ReplayEngine* review = reviewEngineOf(services.get())) review->play();
}

void AppState::reviewShuttleForward() {
    reviewSetSpeed(ReplayRules::reviewShuttleForward(review().speed));
    if (ReplayEngine* review = reviewEngineOf(services.get())) review->play();
}

void AppState::playInToOut(bool loop) {
    if (replayJumpWouldAir("Playing from In")) return;
    const auto in = replayModel.inPoint(), out = replayModel.outPoint();
    if (in && out && *in < *out) {
        if (const auto& engines = services.get()) engines->playRange(*in, *out, loop);
        return;
    }
    alertsModel.post(OperatorAlert::Severity::info, "Set In and Out first",
                     "Mark In (I) and Out (O) on the replay, then play between them.");
}

// ---- Markers and points.

std::optional<int64_t> AppState::editCursor() const {
    if (!replayModel.isReviewing()) return clocks.programFrame();
    if (const auto& engines = services.get())
        if (const auto frame = engines->reviewCurrentFrame()) return frame;
    if (const auto frame = clocks.reviewFrame()) return frame;
    return clocks.programFrame();
}

bool AppState::editContextIsProgram() const {
    const SidebarItem item = sidebar();
    return item == SidebarItem::dashboard || item == SidebarItem::programDelay;
}

void AppState::addMarker(std::optional<MarkerCategory> requested) {
    const MarkerCategory category = requested.value_or(replayModel.nextMarkerCategory());
    EngineStatus status;
    std::optional<int64_t> frame;
    if (editContextIsProgram() && settings_->programDelayEnabled()) {
        // What airs comes from the live recording: an open archive would mark the wrong one.
        if (replayModel.archive()) {
            alertsModel.post(OperatorAlert::Severity::info, "Close the archived session to mark the live recording", "");
            return;
        }
        status = engine();
        if (replayModel.isReviewing()) frame = editCursor();
        else frame = clocks.programFrame() ? clocks.programFrame() : clocks.liveFrame();
    } else {
        status = footage();
        frame = footageLiveFrame();
        if (replay().mode != ProgramMode::live && clocks.replayFrame()) frame = clocks.replayFrame();
    }
    if (!frame || !status.seriesID) {
        alertsModel.post(OperatorAlert::Severity::info, "No footage to mark", "");
        return;
    }

    const ReplayRules::MarkerStyle style = ReplayRules::markerStyle(category);
    ReplayMarker marker;
    marker.id = Uuid::random();
    marker.seriesID = *status.seriesID;
    marker.frame = *frame;
    marker.date = status.seriesStartDate ? ReplayRules::frameDate(*status.seriesStartDate, *frame, status.frameRate).value_or(std::chrono::system_clock::now())
                                         : std::chrono::system_clock::now();
    marker.category = category;
    marker.label = style.label;
    marker.colorHex = style.colorHex;

    replayModel.markers.mutate([&](std::vector<ReplayMarker>& markers) { markers.push_back(marker); });
    replayModel.markers.mutate([](std::vector<ReplayMarker>& markers) {
        std::stable_sort(markers.begin(), markers.end(),
                         [](const ReplayMarker& a, const ReplayMarker& b) { return a.frame < b.frame; });
    });
    replayModel.selectedMarkerID.set(marker.id);
    log().notice(LogCategory::replay, [&] {
        return fmt::format("Marker {} at frame {} ({})", marker.label, marker.frame, TimeFormatter::clock(marker.date));
    });
    if (const auto& engines = services.get()) engines->markersChanged(replayModel.markers());
}

void AppState::setNextMarkerCategory(MarkerCategory category) { replayModel.nextMarkerCategory.set(category); }

void AppState::markIn() { replayModel.inPoint.set(replayHead()); }

void AppState::markOut() { replayModel.outPoint.set(replayHead()); }

void AppState::clearInOut() {
    replayModel.inPoint.set(std::nullopt);
    replayModel.outPoint.set(std::nullopt);
}

// ---- Clips.

void AppState::saveClip(std::optional<std::string> name) {
    const EngineStatus status = footage();
    std::optional<FrameRange> available;
    if (const auto& open = replayModel.archive()) available = open->range;
    else if (const auto span = clocks.availableRange()) available = FrameRange{span->first, span->last};
    if (!status.seriesID || !available) {
        alertsModel.post(OperatorAlert::Severity::info, "Nothing to export yet", "");
        return;
    }
    ReplayRules::ClipRangeInputs inputs;
    inputs.inPoint = replayModel.inPoint();
    inputs.outPoint = replayModel.outPoint();
    inputs.head = replayHead();
    inputs.available = *available;
    const FrameRate rate = ReplayRules::usableRate(status.frameRate);
    inputs.preRollFrames = rate.frames(settings_->preRollSeconds());
    inputs.postRollFrames = rate.frames(settings_->postRollSeconds());
    const auto range = ReplayRules::clipRange(inputs);
    if (!range) {
        alertsModel.post(OperatorAlert::Severity::warning, "Invalid clip range", "");
        return;
    }
    ClipExportRequest request;
    request.id = Uuid::random();
    request.seriesID = *status.seriesID;
    request.inFrame = range->lowerBound;
    request.outFrame = range->upperBound;
    request.name = name ? std::move(*name) : "Clip " + TimeFormatter::sessionStamp(std::chrono::system_clock::now());
    submit(std::move(request));
}

void AppState::renameClip(const ReplayClip& clip, const std::string& to) {
    if (const auto& engines = services.get()) engines->renameClip(clip, to);
}

void AppState::exportClipCopy(const ReplayClip& clip) {
    if (const auto& engines = services.get()) engines->exportClipCopy(clip);
}

void AppState::deleteClip(const ReplayClip& clip) {
    if (const auto& engines = services.get()) engines->deleteClip(clip);
}

void AppState::submit(ClipExportRequest request) {
    replayModel.pendingExports.mutate([&](std::vector<ClipExportRequest>& pending) { pending.push_back(request); });
    log().notice(LogCategory::export_, [&] {
        return fmt::format("Clip requested: {} frames {}\u2013{}", request.name, request.inFrame, request.outFrame);
    });
    if (const auto& engines = services.get()) engines->exportClip(request);
}

// ---- Timeline framing.

void AppState::zoomTimeline(double factor) {
    if (const auto zoom = ReplayRules::zoomedTimeline(delayEditsModel.timelineZoomSeconds(), factor))
        delayEditsModel.timelineZoomSeconds.set(*zoom);
}

std::shared_ptr<TimelineDataSource> AppState::footageTimelineData() const {
    const std::optional<ArchiveStatus>& archive = replayModel.archive();
    return velmorant::footageTimelineData(timelineData, archive ? std::optional(archive->seriesID) : std::nullopt);
}

void AppState::panTimeline(int64_t delta) {
    const ReplayRules::TimelinePan pan =
        ReplayRules::pannedTimeline(clocks.liveFrame(), clocks.oldestFrame(), delayEditsModel.timelineFollowsLive(),
                                    delayEditsModel.timelineRightEdge(), delta);
    delayEditsModel.timelineRightEdge.set(pan.rightEdge);
    delayEditsModel.timelineFollowsLive.set(pan.followsLive);
}

}  // namespace velmorant
