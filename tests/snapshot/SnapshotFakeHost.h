/*
 * Lets a SnapshotRunner go through a whole run without a window, an engine or a process exit.
 * Requests for work append text to `calls` in the order they arrive, trace lines go to `traces`,
 * and the queries answer without recording anything. A test sets the public fields before it
 * starts the run, then reads the two lists.
 */
#pragma once
// A snapshot host that records what the run asks of it and answers from its fields.
#include <optional>
#include <string>
#include <vector>

#include "snapshot/model/SnapshotRunner.h"

namespace velmorant::test {

class FakeHost : public SnapshotHost {
public:
    std::vector<std::string> calls, traces;
    // One name holds quotes and the other a backslash, so text that quotes these names has to
    // escape both.
    std::vector<std::string> devices{"Test Pattern \"A\"", "Back\\slash"};
    CaptureState state = CaptureState::idle();
    std::optional<int64_t> live;
    bool services = true, coordinator = false, delayOff = true, programFrame = false;
    int renderCode = 0;

    void trace(const std::string& message) override { traces.push_back(message); }
    std::vector<std::string> deviceNames() const override { return devices; }
    CaptureState captureState() const override { return state; }
    std::optional<int64_t> liveFrame() const override { return live; }
    int windowCount() const override { return 1; }
    void noteFirstWindow() override { calls.push_back("noteFirstWindow"); }
    bool hasServices() const override { return services; }
    bool hasEngineCoordinator() const override { return coordinator; }
    bool programDelayOff() const override { return delayOff; }
    bool programFrameKnown() const override { return programFrame; }
    void runDeferredStartup() override { calls.push_back("runDeferredStartup"); }
    int render(const SnapshotArgs&, const std::string& note) override {
        // The note stays inside the entry: an empty note gives "render()".
        calls.push_back("render(" + note + ")");
        return renderCode;
    }
    void removeMockStreamKey() override { calls.push_back("removeMockStreamKey"); }
    void confirmEndStream() override { calls.push_back("confirmEndStream"); }
    void stopCapture() override { calls.push_back("stopCapture"); }
    // Records the code and returns, so the caller carries on after it.
    void exit(int code) override { calls.push_back("exit(" + std::to_string(code) + ")"); }
};

}  // namespace velmorant::test
