// The coordinator's operations whose engines are not part of this build yet: each is accepted,
// logged at debug level and changes nothing, and those that answer give the neutral answer.
#include "app/AppState.h"
#include "engine/EngineCoordinator.h"

namespace velmorant {

void EngineCoordinator::syncOverlays() { notBuiltYet("overlays"); }
void EngineCoordinator::toggleOverlay(int) { notBuiltYet("overlay toggle"); }
void EngineCoordinator::switcherMediaTogglePlay(const Uuid&) { notBuiltYet("switcher media play"); }
void EngineCoordinator::switcherMediaSeek(const Uuid&, double) { notBuiltYet("switcher media seek"); }
void EngineCoordinator::goLiveOnStream(const StreamPreset&, const std::string&, bool) { notBuiltYet("go live"); }
void EngineCoordinator::endStream() { notBuiltYet("end stream"); }
void EngineCoordinator::reconnectStream() { notBuiltYet("reconnect stream"); }
void EngineCoordinator::playPlaylist(const MediaPlaylist&, int, const TransitionStyle&, bool) { notBuiltYet("playlist"); }
void EngineCoordinator::playlistDidChange(const MediaPlaylist&) { notBuiltYet("playlist change"); }
void EngineCoordinator::mediaTogglePlayPause() { notBuiltYet("media play"); }
void EngineCoordinator::cueMediaInPreview(const MediaPlaylist&, int) { notBuiltYet("media cue"); }
void EngineCoordinator::clearMediaPreview() { notBuiltYet("media preview clear"); }
void EngineCoordinator::previewMediaSeek(double) { notBuiltYet("media preview seek"); }
void EngineCoordinator::previewMediaTogglePlay() { notBuiltYet("media preview play"); }
void EngineCoordinator::takeMediaPreview() { notBuiltYet("media take"); }
void EngineCoordinator::publishExtraStreams() { notBuiltYet("extra streams"); }
void EngineCoordinator::outputWindowScreensChanged() { notBuiltYet("output window displays"); }
void EngineCoordinator::quietEarlierTestCoordinators() { notBuiltYet("earlier coordinators"); }


MediaInputDevice* EngineCoordinator::switcherMediaDevice(const Uuid&) { return nullptr; }

void EngineCoordinator::switcherMediaCue(const Uuid&, int, double, bool, double, std::function<void(bool)> completion) {
    notBuiltYet("switcher media cue");
    // Nothing will load: the caller hears so once, on the main thread.
    if (completion) environment_.mainExecutor->post([completion = std::move(completion)] { completion(false); });
}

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

bool EngineCoordinator::previewIsVideo() const { return false; }

}  // namespace velmorant
