/*
 * Runs the delayed Program of one recording series at a time. `build` makes the edit list, the
 * engine and the sound path and wires them to the bus; `startEngine` and `stopEngine` run it, and
 * repeated `steer` calls keep its delay near the aim. Pictures and sound go to the bus without
 * passing through the service's fields. Edit, state and expiry notices come from other threads and
 * are posted through `hop_` before they touch those fields, which have no lock. Changes end in
 * `publish`, which shares one snapshot with the listeners.
 */
#include "delaychannel/DelayChannelService.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/MainHop.h"
#include "base/SerialQueue.h"
#include "capture/RecordingSeries.h"
#include "capture/VideoFrameStore.h"
#include "delay/ProgramDelayEngine.h"
#include "delay/ProgramTimeline.h"
#include "delay/SafetyBuffer.h"
#include "delaychannel/DelaySoundFrames.h"
#include "delaychannel/DelaySteering.h"
#include "delaychannel/HoldingAutomation.h"
#include "delaychannel/VarispeedAudioStage.h"
#include "program/ProgramBus.h"
#include "recording/FrameSource.h"
#include "replay/FrameLocator.h"
#include "replay/ReplayAudioFeeder.h"

namespace velmorant {

DelayChannelService::DelayChannelService(Dependencies dependencies)
    : recording_(std::move(dependencies.recording)),
      sessionFolder_(std::move(dependencies.sessionFolder)),
      bus_(std::move(dependencies.bus)),
      playout_(std::move(dependencies.playout)),
      configuration_(dependencies.configuration),
      show_(std::move(dependencies.show)),
      hop_(*dependencies.main) {
    // Gives readers a snapshot before the first series is built.
    publish();
}

// Tasks posted through `hop_` hold a bare `this`, so the hop has to end before the fields are
// destroyed.
DelayChannelService::~DelayChannelService() { shutdown(); }

int64_t DelayChannelService::editFadeInSamples(double milliseconds) {
    // Clamping would let a NaN through, and converting that to an integer is undefined.
    if (std::isnan(milliseconds)) return 0;
    const double clamped = std::clamp(milliseconds, 0.0, longestEditFadeMs);
    return int64_t(clamped / 1000 * double(VarispeedAudioStage::format.sampleRate));
}

SafetyBuffer DelayChannelService::safetyMargins(double minimum, double warning, std::optional<double> override,
                                                const FrameRate& rate) {
    SafetyBuffer safety;
    safety.frameRate = rate;
    // An override counts only below the configured minimum; an equal or higher one changes
    // nothing.
    if (override && minimum > *override) {
        // A lower minimum for a while; the warning mark stays where the settings put it.
        safety.minimumSeconds = *override;
        // With a minimum of 15 s, no warning set and an override of 5 s, the mark becomes 22.5 s.
        // Passing the 0 on would move it to 7.5 s, one and a half times the override.
        safety.warningSeconds = warning > 0 ? std::max(warning, minimum) : minimum * 1.5;
    } else {
        safety.minimumSeconds = minimum;
        safety.warningSeconds = warning;
    }
    return safety;
}

// Only stores the values. `steer` reads them on its next step, while the fade and the engine's own
// safety are taken when `build` runs.
void DelayChannelService::configure(const Configuration& configuration) { configuration_ = configuration; }

SafetyBuffer DelayChannelService::safety(const FrameRate& rate) const {
    return safetyMargins(configuration_.minimumSafetySeconds, configuration_.warningSeconds, safetyOverride_, rate);
}

// The steady frames include a running override, so a lowered minimum also lowers the floor of the
// aim.
int64_t DelayChannelService::aimFrames(const FrameRate& rate) const {
    return DelaySteering::aimFrames(rate.frames(configuration_.delaySeconds), safety(rate).steadyFrames());
}

void DelayChannelService::startEngine(const FrameRate& rate, bool waitForGo) {
    if (engine_) engine_->start(aimFrames(rate), waitForGo);
}

void DelayChannelService::stopEngine() {
    if (!engine_) return;
    engine_->stop();
    // After the stop, and after the sound of every frame it showed before: the file its sound
    // was read from goes with it.
    engine_->queue().async([sound = soundQueue_, feeder = std::weak_ptr<ReplayAudioFeeder>(feeder_)] {
        sound->async([feeder] {
            if (const auto held = feeder.lock()) held->closeFile();
        });
    });
}

void DelayChannelService::build(const RecordingSeries& series, std::function<std::optional<int64_t>()> liveFrames) {
    if (shutDown_) return;
    const FrameRate rate = series.format.frameRate;
    auto timeline = std::make_shared<ProgramTimeline>(rate);
    if (!editWriter_)
        editWriter_ = std::make_shared<SerialQueue>("com.torvanel.Velmorant.editlist", SerialQueue::Priority::utility);
    // The timeline owns this handler, so it is captured weakly; a strong pointer would form a
    // cycle and neither would be freed. The handler runs on whichever thread made the edit, so
    // only the count is taken here and the rest waits for the hop.
    timeline->setOnChange([this, hop = hop_.handle(), list = std::weak_ptr<ProgramTimeline>(timeline),
                           seriesID = series.id](const std::vector<EditDecision>& decisions) {
        const int64_t count = int64_t(decisions.size());
        hop.post([this, list, seriesID, count] { editListChanged(list, seriesID, count); });
    });

    // An override belongs to the series it was set in. It must go before `safety(rate)` is read
    // below, or the new engine would start with the lowered minimum.
    safetyOverride_.reset();
    auto locator = std::make_shared<FrameLocator>(recording_);
    auto engine = ProgramDelayEngine::create(locator, timeline, std::make_shared<VideoFrameStore>(), series.format,
                                             safety(rate), playout_);
    // Ends the listeners of the previous engine and feeder. `wireEngine` adds the new ones to the
    // same set, so clearing after it would cut them off.
    connections_.clear();
    timeline_ = timeline;
    engine_ = engine;
    editCount_ = 0;
    // Needs `engine_` and `timeline_` in place: it dereferences the one and hands the other to the
    // sound listener.
    wireEngine(series, std::move(liveFrames));
    stoppedWithCapture_ = false;
    if (holding_) holding_->reset();
    publish();
}

// The automation is not tied to a series: `build` resets it and keeps it.
void DelayChannelService::holdWith(std::shared_ptr<HoldingShow> show) {
    if (shutDown_) return;
    holding_ = std::make_unique<HoldingAutomation>(std::move(show));
}

void DelayChannelService::wireEngine(const RecordingSeries& series,
                                     std::function<std::optional<int64_t>()> liveFrames) {
    ProgramDelayEngine& engine = *engine_;
    const std::shared_ptr<ProgramBus> bus = bus_;
    engine.setLiveFrameProvider(std::move(liveFrames));
    // The picture and sound listeners capture the bus itself and not the service, so they need no
    // hop.
    connections_.add(engine.connectOutput(
        [bus](const DisplayFrame& frame) { bus->submitFrame(frame, ProgramSource::editedDelay); }));

    // Sound: feeder → varispeed stage → bus.
    auto stage = std::make_shared<VarispeedAudioStage>(
        [bus](const CaptureAudioPacket& packet) { bus->submitAudio(packet, ProgramSource::editedDelay); });
    auto feeder = std::make_shared<ReplayAudioFeeder>(recording_);
    connections_.add(feeder->connectOutput([stage](const CaptureAudioPacket& packet) { stage->process(packet); }));
    connections_.add(feeder->connectDiscontinuity([bus] { bus->markAudioDiscontinuity(ProgramSource::editedDelay); }));
    feeder->setFadeInSamples(editFadeInSamples(configuration_.editAudioFadeMs));
    stage_ = stage;
    feeder_ = feeder;
    speed_ = 1;
    growing_ = false;

    // Faster playback skips pictures; their sound is fed all the same (when the gap is small and
    // nothing in it was removed) so that the stretcher has it to compress.
    const std::optional<AudioFormat> audio = series.audio;
    const FrameRate rate = series.format.frameRate;
    // The sound is read on a queue of its own: opening the next segment's sound can take longer
    // than a frame on a loaded machine, and on the engine's queue it held the next picture.
    if (!soundQueue_)
        soundQueue_ =
            std::make_shared<SerialQueue>("com.torvanel.Velmorant.delaysound", SerialQueue::Priority::userInteractive);
    // Touched only by jobs on the serial sound queue, so it needs no lock. It is made anew with
    // the wiring, so the first frame of a series has no predecessor and no gap is measured back
    // into the last one.
    auto lastFed = std::make_shared<std::optional<int64_t>>();
    connections_.add(engine.connectFrameShown([sound = soundQueue_, feeder = std::weak_ptr<ReplayAudioFeeder>(feeder),
                                               stage, audio, rate, lastFed,
                                               list = std::weak_ptr<ProgramTimeline>(timeline_)](int64_t frame) {
        if (!audio) return;
        // Read when the picture is shown, not when the job runs, so a speed change in between does
        // not alter how this frame's gap is judged.
        const double ratio = stage->ratio();
        sound->async([feeder, audio, rate, lastFed, list, frame, ratio] {
            const auto held = feeder.lock();
            if (!held) return;
            // Picks the frames to feed from the last one fed, the one now shown and the ratio. The
            // callback reports whether a skipped stretch holds removed material, whose sound must
            // not be heard.
            const auto frames = delaySoundFrames(*lastFed, frame, ratio, [&](FrameRange skipped) {
                // Read under the edit list's own lock; a list already replaced removes nothing.
                const auto timeline = list.lock();
                return timeline && timeline->removedFrames(skipped) > 0;
            });
            *lastFed = frame;
            for (int64_t fed : frames) held->feed(fed, rate, *audio);
        });
    }));

    // The tasks below reach the service only while its hop has not ended.
    const MainHop::Handle hop = hop_.handle();
    // Worked out once, so the listener need not hold the rate: at 50 frames per second, 25 expired
    // frames are reported as 0.5 s.
    const double frameSeconds = rate.seconds(1);
    connections_.add(engine.connectEvent([this, hop, frameSeconds](const ProgramDelayEngine::Event& event) {
        if (event.kind != ProgramDelayEngine::Event::Kind::skippedExpired) return;
        const double seconds = double(event.frames) * frameSeconds;
        hop.post([this, seconds] { skippedExpired_.emit(seconds); });
    }));
    connections_.add(engine.connectStateChange(
        [this, hop, weakEngine = std::weak_ptr<ProgramDelayEngine>(engine_)](const ProgramDelayState& next) {
            // The status is read when the task runs and may be newer than `next`. The engine may
            // also have been replaced by then: listeners still hear of it, with `current` false,
            // but the snapshot and the holding automation are left alone.
            hop.post([this, weakEngine, next] {
                auto held = weakEngine.lock();
                if (!held) return;
                const ProgramDelayStatus status = held->status();
                const bool current = held == engine_;
                // Hands over the status already read, so the snapshot and the listeners below get
                // the same one.
                if (current) publish(&status);
                stateChanged_.emit(status, next, current);
                if (current && holding_ && !shutDown_)
                    holding_->delayStateChanged(next, std::chrono::system_clock::now());
            });
        }));
}

void DelayChannelService::editListChanged(const std::weak_ptr<ProgramTimeline>& list, const Uuid& series,
                                          int64_t count) {
    // A list that a new series replaced while its change was on the way is not counted.
    if (list.lock() != timeline_) return;
    // Only its own series' session folder takes it: once the recording has moved on, the folder
    // is the next recording's, whose frames these edits are not. Without one the edit list lives
    // in memory only.
    const std::optional<std::filesystem::path> folder = sessionFolder_ ? sessionFolder_(series) : std::nullopt;
    // The writer holds the list: a next series' channel may replace it before the write runs,
    // and its session's edits must still reach its folder.
    if (folder && editWriter_) editWriter_->async([held = timeline_, folder = *folder] { held->write(folder); });
    // The count dates from the change, while the queued write saves the list as it stands when it
    // runs. After quick edits in a row, the first write may already contain the later ones.
    editCount_ = count;
    publish();
    editCountChanged_.emit(count);
}

// Sets the sound stage and the engine together; a rate given to only one of them would pull sound
// and picture apart. 1 is normal speed.
void DelayChannelService::setSpeed(double rate) {
    speed_ = rate;
    if (stage_) stage_->setRatio(rate);
    if (engine_) engine_->setPlaybackRate(rate);
    publish();
}

// Unlike `setSpeed`, this does not tell the engine, whose own playback rate stays as it was.
void DelayChannelService::resetStageSpeed() {
    if (speed_ == 1) return;
    speed_ = 1;
    if (stage_) stage_->setRatio(1);
    publish();
}

void DelayChannelService::setGrowing(bool growing) {
    growing_ = growing;
    publish();
}

// Changes what `safety` returns and what the snapshot shows, but not the engine, which has to be
// given the new margins through `setSafety`.
void DelayChannelService::setSafetyOverride(std::optional<double> seconds) {
    safetyOverride_ = seconds;
    publish();
}

void DelayChannelService::setStoppedWithCapture(bool stopped) {
    stoppedWithCapture_ = stopped;
    publish();
}

DelaySteering::Outcome DelayChannelService::steer(double now, const SteeringContext& context,
                                                  const std::function<bool(std::optional<int64_t>)>& isQuiet) {
    // The step works on a copy of the steering fields; what it changes is copied back below,
    // except the speed.
    DelaySteering::Memory memory{speed_, growing_, lastSteer_, returnFinishingSince_};
    DelaySteering::Input input;
    input.now = now;
    input.hasEngine = engine_ != nullptr;
    // Too soon: nothing is read.
    if (!input.hasEngine || (memory.lastSteer && now - *memory.lastSteer < DelaySteering::interval)) return {};
    const ProgramDelayStatus status = engine_->status();
    input.state = status.state;
    input.programFrame = status.programFrame;
    input.effectiveDelayFrames = status.effectiveDelayFrames;
    input.rate = context.rate;
    input.programOnDelay = context.programOnDelay;
    input.emergency = context.emergency;
    input.returning = context.returning;
    input.delayEnabled = configuration_.delayEnabled;
    input.changesBySpeed = configuration_.changesBySpeed;
    input.delaySeconds = configuration_.delaySeconds;
    input.speedPercent = configuration_.speedPercent;
    input.minimumSafetySeconds = configuration_.minimumSafetySeconds;
    input.overrideSet = safetyOverride_.has_value();
    // With a 15 s minimum, an override of 5 s and 50 frames per second this is 250 + 25 = 275
    // frames, not 775.
    input.steadyFrames = safety(context.rate).steadyFrames();

    const DelaySteering::Outcome outcome = DelaySteering::step(memory, input, isQuiet);
    lastSteer_ = memory.lastSteer;
    returnFinishingSince_ = memory.finishingSince;
    // Publishes as well, so each step that gets this far also brings the snapshot's engine status
    // up to date.
    setGrowing(memory.growing);
    if (outcome.releaseOverride) {
        // The override goes first, so that `safety` gives the configured minimum again; the other
        // way round the engine would get the lowered one once more.
        setSafetyOverride(std::nullopt);
        engine_->setSafety(safety(input.rate));
    }
    return outcome;
}

std::optional<ProgramDelayStatus> DelayChannelService::engineStatus() const {
    if (!engine_) return std::nullopt;
    return engine_->status();
}

bool DelayChannelService::missingTooFast(bool programOnDelay, const FrameRate& rate) {
    const std::optional<ProgramDelayStatus> status = engineStatus();
    const int64_t missing = status ? status->missingFrames : 0;
    // Compared with the count from the previous call, so the result depends on how regularly this
    // is called.
    const bool tooFast = status && status->state == ProgramDelayState::onAir() && programOnDelay &&
                         DelaySteering::missingTooFast(lastMissing_, missing, rate.fps());
    // Stored off air as well, so the first check back on air does not count frames that went
    // missing in between.
    lastMissing_ = missing;
    return tooFast;
}

void DelayChannelService::shutdown() {
    if (shutDown_) return;
    // Set before anything is taken down: a second call returns at once, and `build` and `holdWith`
    // do nothing from here on.
    shutDown_ = true;
    // The listeners end first, then the engine; only then ends the hop of the tasks they
    // posted, so those that are still queued find no one.
    connections_.clear();
    if (engine_) engine_->shutdown();
    hop_.end();
    holding_.reset();
    show_.reset();
    snapshotChanged_.disconnectAll();
    stateChanged_.disconnectAll();
    skippedExpired_.disconnectAll();
    editCountChanged_.disconnectAll();
    editFigures_.disconnectAll();
    alert_.disconnectAll();
    returnFinishing_.disconnectAll();
    returnReached_.disconnectAll();
}

// A caller that has just read the engine's status passes it in; otherwise it is read here, and
// without an engine the snapshot keeps its default status.
void DelayChannelService::publish(const ProgramDelayStatus* status) {
    DelayChannelSnapshot next;
    if (status) next.status = *status;
    else if (engine_) next.status = engine_->status();
    next.editCount = editCount_;
    next.speed = speed_;
    next.growing = growing_;
    next.safetyOverrideSeconds = safetyOverride_;
    next.stoppedWithCapture = stoppedWithCapture_;
    const std::shared_ptr<const DelayChannelSnapshot> last = snapshot_.load();
    // An equal snapshot is dropped, so setters can publish freely without waking listeners for
    // nothing.
    if (last && *last == next) return;
    auto value = std::make_shared<const DelayChannelSnapshot>(std::move(next));
    // Stored before the signal, so a listener that loads the snapshot finds the new one.
    snapshot_.publish(value);
    snapshotChanged_.emit(value);
}

// Nothing is sent on connecting; a new listener first hears of the next change.
Connection DelayChannelService::connectSnapshot(
    std::function<void(const std::shared_ptr<const DelayChannelSnapshot>&)> listener) {
    return snapshotChanged_.connect(std::move(listener));
}

// The flag is false when the notice comes from an engine that has since been replaced.
Connection DelayChannelService::connectStateChange(
    std::function<void(const ProgramDelayStatus&, const ProgramDelayState&, bool)> listener) {
    return stateChanged_.connect(std::move(listener));
}

Connection DelayChannelService::connectSkippedExpired(std::function<void(double)> listener) {
    return skippedExpired_.connect(std::move(listener));
}

// Sent once the snapshot has the new count. `build` sets the count back to 0 through the snapshot
// alone, without this signal.
Connection DelayChannelService::connectEditCount(std::function<void(int64_t)> listener) {
    return editCountChanged_.connect(std::move(listener));
}

Connection DelayChannelService::connectEditFigures(std::function<void(const EditListFigures&)> listener) {
    return editFigures_.connect(std::move(listener));
}

Connection DelayChannelService::connectAlert(std::function<void(const DelayChannelAlert&)> listener) {
    return alert_.connect(std::move(listener));
}

Connection DelayChannelService::connectReturnFinishing(std::function<void()> listener) {
    return returnFinishing_.connect(std::move(listener));
}

Connection DelayChannelService::connectReturnReached(std::function<void()> listener) {
    return returnReached_.connect(std::move(listener));
}

}  // namespace velmorant
