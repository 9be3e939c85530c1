// The coordinator's operations whose engines are not part of this build yet: each is accepted,
// logged at debug level and changes nothing, and those that answer give the neutral answer.
#include "app/AppState.h"
#include "engine/EngineCoordinator.h"

namespace velmorant {

void EngineCoordinator::testWriteSpeed() { notBuiltYet("write speed test"); }
void EngineCoordinator::selectReplayAngle(std::optional<Uuid>) { notBuiltYet("replay angle"); }
void EngineCoordinator::reviewEnter(std::optional<int64_t>) { notBuiltYet("review"); }
void EngineCoordinator::reviewExit() { notBuiltYet("review exit"); }
void EngineCoordinator::reviewSetSpeed(ReplaySpeed) { notBuiltYet("review speed"); }
void EngineCoordinator::reviewSetPreviewSkip(std::optional<HalfOpenFrameRange>) { notBuiltYet("review preview skip"); }
void EngineCoordinator::openArchive(const std::string&) { notBuiltYet("open recording"); }
void EngineCoordinator::detachArchive() { notBuiltYet("close recording"); }
void EngineCoordinator::markersChanged(const std::vector<ReplayMarker>&) { notBuiltYet("markers"); }
void EngineCoordinator::exportClip(const ClipExportRequest&) { notBuiltYet("clip export"); }
void EngineCoordinator::renameClip(const ReplayClip&, const std::string&) { notBuiltYet("clip rename"); }
void EngineCoordinator::programDelayEnabledChanged() { notBuiltYet("delay switch"); }
void EngineCoordinator::programDelaySettingsChanged() { notBuiltYet("delay settings"); }
void EngineCoordinator::startReturnToLive(double) { notBuiltYet("return to live"); }
void EngineCoordinator::armReturnToLiveAfterMedia() { notBuiltYet("return to live after media"); }
void EngineCoordinator::cancelReturnToLive() { notBuiltYet("cancel return to live"); }
void EngineCoordinator::finishReturnToLive(const TransitionStyle&) { notBuiltYet("finish return to live"); }
void EngineCoordinator::applyRemoval(int64_t, int64_t, const std::string&) { notBuiltYet("removal"); }
void EngineCoordinator::redoEdit() { notBuiltYet("redo"); }
void EngineCoordinator::syncEditStatus() { notBuiltYet("edit status"); }
void EngineCoordinator::killLast(double) { notBuiltYet("kill last"); }
void EngineCoordinator::setProgramMuted(bool) { notBuiltYet("Program mute"); }
void EngineCoordinator::setSolo(const std::set<Uuid>&, bool) { notBuiltYet("solo"); }
void EngineCoordinator::updateMonitoring() { notBuiltYet("monitoring"); }
void EngineCoordinator::monitorOutputChanged() { notBuiltYet("monitor output"); }
void EngineCoordinator::audioMixerChanged() { notBuiltYet("mixer"); }
void EngineCoordinator::audioOutputsChanged() { notBuiltYet("sound output devices"); }
void EngineCoordinator::goLiveOnStream(const StreamPreset&, const std::string&, bool) { notBuiltYet("go live"); }
void EngineCoordinator::endStream() { notBuiltYet("end stream"); }
void EngineCoordinator::reconnectStream() { notBuiltYet("reconnect stream"); }
void EngineCoordinator::publishExtraStreams() { notBuiltYet("extra streams"); }
void EngineCoordinator::playlistEnded(const Uuid&) { notBuiltYet("playlist end"); }
void EngineCoordinator::delayFollowsProgram(ProgramSource) { notBuiltYet("delay follows Program"); }
void EngineCoordinator::outputWindowScreensChanged() { notBuiltYet("output window displays"); }
void EngineCoordinator::quietEarlierTestCoordinators() { notBuiltYet("earlier coordinators"); }

ReplayEngine* EngineCoordinator::angleReplayEngine() { return nullptr; }
ReplayEngine* EngineCoordinator::archiveReplayEngine() { return nullptr; }

int64_t EngineCoordinator::applyRestore(int64_t, int64_t, const std::string&) {
    notBuiltYet("restore");
    return 0;
}

std::optional<int64_t> EngineCoordinator::reviewCurrentFrame() const { return std::nullopt; }

bool EngineCoordinator::toggleFadeToBlack(double) {
    notBuiltYet("fade to black");
    return false;
}

StereoMeter* EngineCoordinator::busMeter(AudioBus) { return nullptr; }

std::shared_ptr<StreamingService> EngineCoordinator::makeStreamService(const StreamPreset&) {
    notBuiltYet("stream service");
    return nullptr;
}

void EngineCoordinator::testStream(const StreamPreset&, const std::string&,
                                   std::function<void(std::optional<std::string>)> completion) {
    notBuiltYet("stream test");
    if (completion)
        environment_.mainExecutor->post([completion = std::move(completion)] {
            completion(std::string("Streaming is not available in this build"));
        });
}

bool EngineCoordinator::playHoldingAutomatically(const MediaPlaylist&, int) {
    notBuiltYet("holding playback");
    return false;
}

}  // namespace velmorant
