#pragma once
// The snapshot run over the real application: the model, the engines behind `AppState.services`,
// the performance monitor, the trace and the final render.
#include "snapshot/model/SnapshotRunner.h"

namespace velmorant {

class AppState;

class SnapshotAppHost final : public SnapshotHost {
public:
    explicit SnapshotAppHost(AppState& state) : state_(state) {}

    void trace(const std::string& message) override;
    std::vector<std::string> deviceNames() const override;
    CaptureState captureState() const override;
    std::optional<int64_t> liveFrame() const override;
    int windowCount() const override;
    void noteFirstWindow() override;
    bool hasServices() const override;
    bool hasEngineCoordinator() const override;
    bool programDelayOff() const override;
    bool programFrameKnown() const override;
    void runDeferredStartup() override;
    int render(const SnapshotArgs& args, const std::string& note) override;
    void removeMockStreamKey() override;
    void confirmEndStream() override;
    void stopCapture() override;
    void exit(int code) override;

private:
    AppState& state_;
};

namespace DebugSnapshot {
/// The launch hook of a snapshot process: the recording setup run with "--recording-ui", else
/// the toolbar run with "--shell-ui", else the scripted run. Without an output path the
/// scripted run does nothing and the application stays up. Main thread, once.
void startRun(AppState& state);
}  // namespace DebugSnapshot

}  // namespace velmorant
