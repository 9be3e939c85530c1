/*
 * Builds replay engines over recordings, wires their pictures, sound and events to the rest of the
 * show, and turns the operator's commands into calls on whichever engine is active. Pictures and
 * sound go from an engine's callbacks straight to their sinks, while events hop to the main thread
 * and are told only if their engine is still installed. A command reads the host's transport mode,
 * enters replay first where it must, and then drives the engine. Replacing the show's or the
 * angle's engine keeps one order: the old one goes to live, its connections end, the new one is
 * stored. Such changes finish with a publish, which tells listeners only when the new snapshot
 * differs.
 */
#include "replayservice/ReplayTransportService.h"

#include <utility>

#include "base/SerialQueue.h"
#include "capture/VideoFrameStore.h"
#include "diagnostics/AppLog.h"
#include "clips/ClipExporter.h"
#include "program/ProgramBus.h"
#include "recording/ArchivedRecording.h"
#include "recording/FrameSource.h"
#include "replay/FrameLocator.h"
#include "replay/ReplayAudioFeeder.h"
#include "replay/ReplayInputDevice.h"
#include "replayservice/MarkersFile.h"
#include "replayservice/ReplaySoundGate.h"
#include "replayservice/ReplayTransportHost.h"

namespace velmorant {

// `dependencies.main` is dereferenced here, so it must not be null; `host` is only stored and is
// first used when a command runs.
ReplayTransportService::ReplayTransportService(Dependencies dependencies)
    : host_(dependencies.host),
      recording_(std::move(dependencies.recording)),
      liveFrames_(std::move(dependencies.liveFrames)),
      bus_(std::move(dependencies.bus)),
      replayPictures_(std::move(dependencies.replayPictures)),
      reviewPictures_(std::move(dependencies.reviewPictures)),
      sessionFolder_(std::move(dependencies.sessionFolder)),
      reviewSound_(std::move(dependencies.reviewSound)),
      playout_(std::move(dependencies.playout)),
      hop_(*dependencies.main) {
    // Puts a snapshot in place before there is an engine, so a reader on another thread need not
    // wait for the first series.
    publish();
}

ReplayTransportService::~ReplayTransportService() {
    shutdown();
    // The engines' listeners end before the engines and what they feed go.
    if (show_.connections) show_.connections->clear();
    // Shutdown ends the angle's and the archive's connections but leaves the show's, review's and
    // the input's, so those end here.
    reviewConnections_.clear();
    inputConnections_.clear();
}

// The device's callbacks use `this` only inside the posted work, which runs on the main thread and
// is dropped once the hop has ended.
const std::shared_ptr<ReplayInputDevice>& ReplayTransportService::replayInput() {
    if (input_) return input_;
    input_ = std::make_shared<ReplayInputDevice>();
    inputConnections_.add(input_->connectShow([this, hop = hop_.handle()] {
        hop.post([this] { inputShown_.emit(); });
    }));
    inputConnections_.add(input_->connectHide([this, hop = hop_.handle()] {
        hop.post([this] { inputHidden_.emit(); });
    }));
    return input_;
}

// Installs nothing: the caller gets engine, feeder and connections as one set and stores them when
// the old set has been ended. The replay input is made here if it does not exist yet.
ReplayTransportService::Wired ReplayTransportService::makeEngine(ReplayEngineKind kind,
                                                                 std::shared_ptr<FrameSource> source,
                                                                 const CaptureFormat& format,
                                                                 std::optional<AudioFormat> audio) {
    Wired wired;
    auto locator = std::make_shared<FrameLocator>(source);
    wired.engine = ReplayEngine::create(locator, replayPictures_, format, playout_);
    wired.connections = std::make_shared<ConnectionBag>();
    ReplayEngine& engine = *wired.engine;
    ConnectionBag& connections = *wired.connections;
    engine.setLiveFrameProvider(liveFrames_);
    // The callbacks below hold the bus and the input themselves instead of `this`, because they
    // run on the engine's queue, where the service's members must not be read.
    const std::shared_ptr<ProgramBus> bus = bus_;
    const std::shared_ptr<ReplayInputDevice> input = replayInput();
    connections.add(engine.connectOutput([bus, input](const DisplayFrame& frame) {
        bus->submitFrame(frame, ProgramSource::replay);
        input->deliver(frame);
    }));
    // The last use of `source`, hence the move; the locator above was given its own copy, so
    // pictures and sound come from the same recording.
    auto feeder = std::make_shared<ReplayAudioFeeder>(std::move(source));
    connections.add(feeder->connectOutput([bus, input](const CaptureAudioPacket& packet) {
        bus->submitAudio(packet, ProgramSource::replay);
        input->deliver(packet);
    }));
    connections.add(feeder->connectDiscontinuity([bus] { bus->markAudioDiscontinuity(ProgramSource::replay); }));
    // Replay sound is heard only at exactly normal speed; leaving it asks the feeder once to
    // start afresh. The flag belongs to the engine's queue.
    auto gate = std::make_shared<ReplaySoundGate>();
    const FrameRate rate = format.frameRate;
    // Without a sound format nothing is fed and the gate is not asked. Otherwise speeds 1.0, 0.5,
    // 0.5, 1.0 give feed, reset, none, feed. The gate is shared so that copies of this callback
    // keep one flag between them.
    connections.add(engine.connectFrameShown([feeder, gate, audio, rate](int64_t frame, double speed) {
        if (!audio) return;
        switch (gate->shown(speed)) {
        case ReplaySoundGate::Action::feed:
            feeder->feed(frame, rate, *audio);
            break;
        case ReplaySoundGate::Action::reset:
            feeder->requestReset();
            break;
        case ReplaySoundGate::Action::none:
            break;
        }
    }));
    // The engine is held weakly because its own listener would otherwise keep it alive. The event
    // is copied into the posted work, since the reference is good only during the callback.
    connections.add(engine.connectEvent(
        [this, hop = hop_.handle(), kind, weak = std::weak_ptr<ReplayEngine>(wired.engine)](const ReplayEngine::Event& event) {
            hop.post([this, kind, weak, event] { engineEvent(kind, weak, event); });
        }));
    wired.feeder = std::move(feeder);
    return wired;
}

void ReplayTransportService::engineEvent(ReplayEngineKind kind, const std::weak_ptr<ReplayEngine>& weak,
                                         const ReplayEngine::Event& event) {
    // An engine already destroyed has no one left to speak for, so its event is dropped.
    const std::shared_ptr<ReplayEngine> engine = weak.lock();
    if (!engine) return;
    const Wired* current = nullptr;
    switch (kind) {
    case ReplayEngineKind::show:
        current = &show_;
        break;
    case ReplayEngineKind::angle:
        current = &angle_;
        break;
    case ReplayEngineKind::archive:
        current = &archiveEngine_;
        break;
    }
    // Compares the sender with what is installed now. If angle engine A posts an event and the
    // operator picks angle B before it arrives, A is no longer in `angle_` and the event is
    // dropped.
    if (engine != current->engine) return;
    engineEvent_.emit(kind, event);
}

void ReplayTransportService::buildShow(const RecordingSeries& series) {
    if (shutDown_) return;
    // The old engine leaves replay while its connections still stand, so what it puts out on the
    // way still has somewhere to go.
    if (show_.engine) show_.engine->exitToLive();
    // The old engine's callbacks end before the new engine's begin.
    if (show_.connections) show_.connections->clear();
    Wired wired = makeEngine(ReplayEngineKind::show, recording_, series.format, series.audio);
    // Lets go of the old engine and feeder; events the old engine posted earlier now fail the
    // check in `engineEvent`.
    show_ = std::move(wired);
    publish();
}

// Review is wired by hand and not through `makeEngine`: its pictures stay in their own store, its
// sound goes to the review sink, and neither the bus nor the replay input is connected.
void ReplayTransportService::buildReview(const RecordingSeries& series,
                                         std::function<std::vector<HalfOpenFrameRange>()> committedSkips) {
    if (shutDown_) return;
    auto locator = std::make_shared<FrameLocator>(recording_);
    auto review = ReplayEngine::create(locator, reviewPictures_, series.format, playout_);
    // The same bag takes the new connections below, so it must be emptied before the first `add`;
    // clearing it later would cut off the new engine too.
    reviewConnections_.clear();
    review->setLiveFrameProvider(liveFrames_);
    review->setCommittedSkips(std::move(committedSkips));
    auto feeder = std::make_shared<ReplayAudioFeeder>(recording_);
    // The sink is copied into the callback so the queue does not read the service; with no sink
    // set, packets are discarded.
    reviewConnections_.add(feeder->connectOutput([sound = reviewSound_](const CaptureAudioPacket& packet) {
        if (sound) sound(packet);
    }));
    const std::optional<AudioFormat> audio = series.audio;
    const FrameRate rate = series.format.frameRate;
    reviewConnections_.add(review->connectFrameShown([feeder, audio, rate](int64_t frame, double speed) {
        if (!audio) return;
        // Review has no gate: each picture shown at another speed asks for a reset, so two
        // pictures at 0.5 ask twice.
        if (speed != 1.0) {
            feeder->requestReset();
            return;
        }
        feeder->feed(frame, rate, *audio);
    }));
    reviewFeeder_ = std::move(feeder);
    review_ = std::move(review);
    publish();
}

// Only queues the closing, so the files are closed when each engine's queue gets to it, not when
// this returns.
void ReplayTransportService::closeSoundFiles() {
    const auto close = [](ReplayEngine* engine, const std::shared_ptr<ReplayAudioFeeder>& feeder) {
        if (!engine || !feeder) return;
        // Feeding runs on this queue as well, so a close cannot fall in the middle of a feed. A
        // feeder that is gone by then is skipped.
        engine->queue().async([weak = std::weak_ptr<ReplayAudioFeeder>(feeder)] {
            if (const auto held = weak.lock()) held->closeFile();
        });
    };
    close(show_.engine.get(), show_.feeder);
    close(review_.get(), reviewFeeder_);
    close(angle_.engine.get(), angle_.feeder);
}

void ReplayTransportService::setPreviewSkip(std::optional<HalfOpenFrameRange> range) {
    if (review_) review_->setPreviewSkip(range);
    previewingCut_ = range.has_value();
    // Only the end of a preview resets the sound; setting a range does not.
    if (!range && reviewFeeder_) reviewFeeder_->requestReset();
}

void ReplayTransportService::selectAngle(std::optional<Uuid> input, std::optional<AngleSource> recording) {
    if (shutDown_) return;
    Wired wired;
    std::shared_ptr<FrameSource> source;
    // Both parts are needed. If either is missing, `wired` stays empty, and storing it below
    // removes the angle, so replay falls back to the show.
    if (input && recording) {
        // The series' own format wins. A series without one takes the fallback, and with neither
        // the angle plays silent.
        const std::optional<AudioFormat> audio =
            recording->series.audio ? recording->series.audio : recording->fallbackAudio;
        wired = makeEngine(ReplayEngineKind::angle, recording->source, recording->series.format, audio);
        source = recording->source;
    }
    // Asked before `angle_` changes, so this is the engine in use until now: the show's when no
    // angle was selected, or the archive's when one is open.
    if (ReplayEngine* previous = active()) previous->exitToLive();
    // The replaced engine's events end before the new one's can arrive.
    if (angle_.connections) angle_.connections->clear();
    angle_ = std::move(wired);
    angleSource_ = std::move(source);
    // Set only along with an engine, so `angleInput_` never names an input that is not being
    // replayed.
    angleInput_ = angle_.engine ? input : std::nullopt;
    publish();
}

void ReplayTransportService::dropAngle() {
    if (shutDown_ || !angle_.engine) return;
    angle_.engine->exitToLive();
    if (angle_.connections) angle_.connections->clear();
    angle_ = Wired{};
    angleSource_.reset();
    angleInput_.reset();
    publish();
}

// As the position for `carryOver`, read this before changing engines; afterwards `active` already
// answers with the new one.
std::optional<int64_t> ReplayTransportService::shownFrame() const {
    const ReplayEngine* engine = active();
    return engine ? engine->status().currentFrame : std::nullopt;
}

// The last argument of both entry calls means paused. Noted as playing at frame 1200, this calls
// enter(1200, false) and then sets the speed; noted as paused with no position and a delay of 150,
// it calls enterReplay(150, true).
void ReplayTransportService::carryOver(const ReplayTransportState& noted, std::optional<int64_t> position) {
    ReplayEngine* now = active();
    if (!now) return;
    switch (noted.mode) {
    case ProgramMode::live:
        break;
    case ProgramMode::delayedLive:
        now->enterDelayedLive(noted.delayFrames);
        break;
    case ProgramMode::replay:
        if (position) now->enter(*position, !noted.isPlaying);
        else now->enterReplay(noted.delayFrames, !noted.isPlaying);
        // A paused transport gets no speed here, so it stays paused.
        if (noted.isPlaying) now->setSpeed(rawValue(noted.speed));
        break;
    }
}

SerialQueue& ReplayTransportService::archiveQueue() {
    if (!archiveQueue_)
        archiveQueue_ =
            std::make_shared<SerialQueue>("com.torvanel.Ombrel.archive", SerialQueue::Priority::userInitiated);
    return *archiveQueue_;
}

void ReplayTransportService::attachArchive(std::shared_ptr<ArchivedRecording> archive,
                                           const std::filesystem::path& clipDirectory) {
    // A null recording changes nothing: one already open stays open.
    if (shutDown_ || !archive) return;
    if (archive_) detachArchive();
    const RecordingSeries& series = archive->series();
    Wired wired = makeEngine(ReplayEngineKind::archive, archive, series.format, series.audio);
    // The recording has no live edge: its end is its newest frame.
    wired.engine->setLiveFrameProvider(nullptr);
    archiveEngine_ = std::move(wired);
    archiveExporter_ = ClipExporter::create(archive, clipDirectory);
    // Moved last, because the engine and the exporter above each need the pointer first.
    archive_ = std::move(archive);
    publish();
}

std::shared_ptr<ArchivedRecording> ReplayTransportService::detachArchive() {
    if (archiveEngine_.engine) archiveEngine_.engine->exitToLive();
    if (archiveEngine_.feeder) archiveEngine_.feeder->requestReset();
    if (archiveEngine_.connections) archiveEngine_.connections->clear();
    archiveEngine_ = Wired{};
    // Moving it out leaves the member null at once. The task resets its own pointer, so if no one
    // else holds the exporter, it ends on that queue.
    if (std::shared_ptr<ClipExporter> exporter = std::move(archiveExporter_)) {
        // Its end waits for an export still running: never on the main thread.
        archiveQueue().async([exporter = std::move(exporter)]() mutable { exporter.reset(); });
    }
    // With `archive_` null, markers go to the live session's folder again. The result is null when
    // nothing was open.
    std::shared_ptr<ArchivedRecording> closed = std::move(archive_);
    publish();
    return closed;
}

// The archive hides the angle, and the angle hides the show. `publish` names the active kind by
// the same order, so change both together.
ReplayEngine* ReplayTransportService::active() const {
    if (archiveEngine_.engine) return archiveEngine_.engine.get();
    if (angle_.engine) return angle_.engine.get();
    return show_.engine.get();
}

// Stricter than `active`: it also asks for footage and for permission to replay Program. The
// archive is answered first because it needs neither.
ReplayEngine* ReplayTransportService::ensureAvailable() {
    if (ReplayEngine* archive = archiveEngine_.engine.get()) return archive;
    if (!show_.engine || !host_->hasFootage()) {
        host_->inform("Nothing to replay yet", "Start recording and wait for the first frames.");
        return nullptr;
    }
    // An angle needs no permission. With footage, no angle and `replaysProgram` false, the second
    // alert is shown and the result is null.
    if (ReplayEngine* angle = angle_.engine.get()) return angle;
    if (host_->replaysProgram()) return show_.engine.get();
    host_->inform("Nothing is recorded for replay",
                  "Turn on Record for Vazaro in an input's menu (its tile), or let replay play Program in "
                  "Settings › Recording.");
    return nullptr;
}

void ReplayTransportService::enterReplayOn(ReplayEngine& engine) {
    host_->changeTransport([](ReplayTransportState& transport) {
        transport.mode = ProgramMode::replay;
        transport.speed = ReplaySpeed::normal;
    });
    engine.enterReplay(host_->transport().delayFrames, host_->pausesOnEnter());
}

// The transport is changed only once an engine is found, so false leaves the mode as it was, and
// the operator has already been told.
bool ReplayTransportService::enterPausedAtLive() {
    ReplayEngine* engine = ensureAvailable();
    if (!engine) return false;
    host_->changeTransport([](ReplayTransportState& transport) { transport.mode = ProgramMode::replay; });
    // Pausing at live freezes the live edge itself, not the replay delay behind it.
    engine->enterReplay(0, true);
    return true;
}

void ReplayTransportService::enterReplay() {
    // Must come before `ensureAvailable`: the angle picked here is what that call should find. The
    // other way round it would answer with the show or raise an alert.
    host_->chooseDefaultAngle();
    if (ReplayEngine* engine = ensureAvailable()) enterReplayOn(*engine);
}

void ReplayTransportService::play() {
    const ProgramMode mode = host_->transport().mode;
    if (mode == ProgramMode::delayedLive) return;
    if (mode == ProgramMode::live) {
        enterReplay();
        // `enterReplay` returns nothing, so failure shows only in a mode that is still live.
        if (host_->transport().mode == ProgramMode::live) return;
    }
    // Needed after entering too, since the settings may have entered replay paused.
    if (ReplayEngine* engine = active()) engine->play();
}

void ReplayTransportService::pause() {
    // In delayed live this pauses the engine and leaves the mode alone; only from live is replay
    // entered.
    if (host_->transport().mode != ProgramMode::live) {
        if (ReplayEngine* engine = active()) engine->pause();
        return;
    }
    enterPausedAtLive();
}

void ReplayTransportService::setSpeed(ReplaySpeed speed) {
    if (host_->transport().mode == ProgramMode::live) {
        enterReplay();
        if (host_->transport().mode == ProgramMode::live) return;
    }
    // Comes after entering, because `enterReplayOn` sets the speed to normal and would overwrite
    // the one chosen.
    host_->changeTransport([&](ReplayTransportState& transport) { transport.speed = speed; });
    if (ReplayEngine* engine = active()) engine->setSpeed(rawValue(speed));
}

void ReplayTransportService::step(int64_t frames) {
    if (host_->transport().mode != ProgramMode::replay) {
        // From live, step(3) first freezes the live edge and then steps by 3 from there.
        pause();
        if (host_->transport().mode == ProgramMode::live) return;
    }
    if (ReplayEngine* engine = active()) engine->step(frames);
}

void ReplayTransportService::seek(int64_t toFrame) {
    // Delayed live enters replay here as well, unlike in `step`. Seeking to 900 from live enters
    // paused at the live edge and then moves to 900.
    if (host_->transport().mode != ProgramMode::replay && !enterPausedAtLive()) return;
    if (ReplayEngine* engine = active()) engine->seek(toFrame);
}

void ReplayTransportService::enterDelayedLive() {
    // An open archive would be the engine `ensureAvailable` returns, and it has no live edge to
    // follow, so it is closed before an engine is looked up. The feed is restored only if Program
    // is showing replay now.
    if (archiveEngine_.engine) host_->closeArchiveAndLeave(bus_->current() == ProgramSource::replay);
    ReplayEngine* engine = ensureAvailable();
    if (!engine) return;
    host_->changeTransport([](ReplayTransportState& transport) { transport.mode = ProgramMode::delayedLive; });
    engine->enterDelayedLive(host_->transport().delayFrames);
}

void ReplayTransportService::playRange(int64_t from, int64_t to, bool loops) {
    ReplayEngine* engine = ensureAvailable();
    if (!engine) return;
    if (host_->transport().mode != ProgramMode::replay) {
        // Enters paused at the start of the range instead of at the replay delay; `play` below
        // then starts it. When replay is already entered, this is skipped.
        engine->enter(from, true);
        host_->changeTransport([](ReplayTransportState& transport) { transport.mode = ProgramMode::replay; });
    }
    engine->play(from, to, loops);
    host_->changeTransport([](ReplayTransportState& transport) { transport.isPlaying = true; });
}

std::optional<std::filesystem::path> ReplayTransportService::markersFolder(const Uuid& series) const {
    if (archive_) return archive_->directory();
    return sessionFolder_ ? sessionFolder_(series) : std::nullopt;
}

void ReplayTransportService::saveMarkers(const std::vector<ReplayMarker>& markers) {
    std::vector<ReplayMarker> saved = markers;
    std::optional<std::filesystem::path> folder;
    if (archive_) {
        folder = archive_->directory();
    } else {
        // The live session takes only its own series' markers: around a series change the
        // recording may have moved on to the next session, whose frames earlier markers are not.
        for (const ReplayMarker& marker : markers) {
            // The first marker whose series has a folder decides for the whole save.
            folder = markersFolder(marker.seriesID);
            if (!folder) continue;
            const Uuid series = marker.seriesID;
            // With markers of series A, B, B and a session that has moved on to B, A finds no
            // folder, B does, and the two B markers are written.
            std::erase_if(saved, [&](const ReplayMarker& other) { return other.seriesID != series; });
            break;
        }
    }
    if (!folder) return;
    if (!markersWriter_)
        markersWriter_ = std::make_shared<SerialQueue>("com.torvanel.Ombrel.markers", SerialQueue::Priority::utility);
    // Folder and list travel by value, so later edits cannot change a save already queued.
    markersWriter_->async([this, folder = *folder, saved = std::move(saved), hop = hop_.handle()] {
        std::optional<std::string> failure;
        try {
            MarkersFile::write(folder, saved);
        } catch (const std::exception& error) {
            failure = error.what();
            AppLog::shared().error(LogCategory::storage, [&] { return "Cannot save markers: " + *failure; });
        }
        // Success is posted too, since that is what ends a run of failures.
        hop.post([this, failure] { markersSaved(failure); });
    });
}

// Outcomes of failure, failure, success, failure tell listeners twice: at the first and at the
// fourth.
void ReplayTransportService::markersSaved(const std::optional<std::string>& failure) {
    if (!failure) {
        markersFailing_ = false;
        return;
    }
    // The operator hears of a run of failures once, when it begins.
    if (markersFailing_) return;
    markersFailing_ = true;
    markersFailed_.emit(*failure);
}

void ReplayTransportService::waitForMarkerWrites() {
    // Without a writer no save was ever queued. `markersSaved` still runs later, as posted work on
    // the main thread.
    if (markersWriter_) markersWriter_->drain();
}

// Engines hidden behind the active one take the delay too, so it is right when they come to the
// front.
void ReplayTransportService::setDelay(int64_t frames) {
    if (show_.engine) show_.engine->setDelay(frames);
    if (angle_.engine) angle_.engine->setDelay(frames);
    if (archiveEngine_.engine) archiveEngine_.engine->setDelay(frames);
}

// An open archive's engine is not touched, even while it is the active one.
void ReplayTransportService::showAndAngleToLive() {
    if (show_.engine) show_.engine->exitToLive();
    if (angle_.engine) angle_.engine->exitToLive();
    if (show_.feeder) show_.feeder->requestReset();
}

void ReplayTransportService::sample() { publish(); }

void ReplayTransportService::publish() {
    auto next = std::make_shared<ReplayTransportSnapshot>();
    if (archiveEngine_.engine) next->active = ReplayEngineKind::archive;
    else if (angle_.engine) next->active = ReplayEngineKind::angle;
    else if (show_.engine) next->active = ReplayEngineKind::show;
    if (const ReplayEngine* engine = active()) next->activeStatus = engine->status();
    if (show_.engine) next->showStatus = show_.engine->status();
    if (review_) next->reviewStatus = review_->status();
    next->angleInput = angleInput_;
    next->archiveOpen = archive_ != nullptr;
    const std::shared_ptr<const ReplayTransportSnapshot> last = snapshot_.load();
    // Equal snapshots end here, so a status tick during which nothing moved wakes no listener.
    if (last && *last == *next) return;
    std::shared_ptr<const ReplayTransportSnapshot> published = std::move(next);
    // Stored before the signal, so a listener that calls `snapshot` sees the state it is being
    // told of.
    snapshot_.publish(published);
    snapshotChanged_.emit(published);
}

void ReplayTransportService::shutdown() {
    if (shutDown_) return;
    // Set first: from here on engines can no longer be built, selected or attached, and a second
    // call, such as the destructor's, does nothing.
    shutDown_ = true;
    // Events already on their way find no one.
    hop_.end();
    // Connections end before the engines stop, so stopping them sends nothing more to the bus or
    // the replay input.
    if (angle_.connections) angle_.connections->clear();
    if (archiveEngine_.connections) archiveEngine_.connections->clear();
    if (angle_.engine) angle_.engine->shutdown();
    if (archiveEngine_.engine) archiveEngine_.engine->shutdown();
    if (archiveExporter_) archiveExporter_->shutdown();
}

Connection ReplayTransportService::connectSnapshot(
    std::function<void(const std::shared_ptr<const ReplayTransportSnapshot>&)> listener) {
    return snapshotChanged_.connect(std::move(listener));
}

// Review's events are not told here, because `buildReview` connects no event listener.
Connection ReplayTransportService::connectEngineEvent(
    std::function<void(ReplayEngineKind, const ReplayEngine::Event&)> listener) {
    return engineEvent_.connect(std::move(listener));
}

Connection ReplayTransportService::connectMarkersFailed(std::function<void(const std::string&)> listener) {
    return markersFailed_.connect(std::move(listener));
}

// This and the hidden signal can fire only once `replayInput` has made the device, which building
// an engine with `makeEngine` also does.
Connection ReplayTransportService::connectInputShown(std::function<void()> listener) {
    return inputShown_.connect(std::move(listener));
}

Connection ReplayTransportService::connectInputHidden(std::function<void()> listener) {
    return inputHidden_.connect(std::move(listener));
}

}  // namespace velmorant
