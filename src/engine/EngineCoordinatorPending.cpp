// The coordinator's operations whose engines are not part of this build yet: each is accepted,
// logged at debug level and changes nothing, and those that answer give the neutral answer.
#include "app/AppState.h"
#include "engine/EngineCoordinator.h"

namespace velmorant {

void EngineCoordinator::goLiveOnStream(const StreamPreset&, const std::string&, bool) { notBuiltYet("go live"); }
void EngineCoordinator::endStream() { notBuiltYet("end stream"); }
void EngineCoordinator::reconnectStream() { notBuiltYet("reconnect stream"); }
void EngineCoordinator::publishExtraStreams() { notBuiltYet("extra streams"); }
void EngineCoordinator::outputWindowScreensChanged() { notBuiltYet("output window displays"); }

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

}  // namespace velmorant
