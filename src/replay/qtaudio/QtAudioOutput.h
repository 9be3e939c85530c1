#pragma once
// Sound output through Qt Multimedia: a QAudioSink in pull mode on a thread of its own with its
// own event loop, reading 48 kHz stereo float from the render function through a QIODevice.
// Devices are chosen by QAudioDevice::id(); the default is QMediaDevices' default output. When
// the device list changes under a running sink, or the sink fails, the configuration-change
// handler runs on the application's main thread. Needs a QCoreApplication.
#include <memory>

#include "replay/AudioOutput.h"

namespace velmorant {

class QtAudioOutput final : public AudioOutput {
public:
    QtAudioOutput();
    ~QtAudioOutput() override;

    void setRender(Render render) override;
    void setConfigurationChangeHandler(std::function<void()> handler) override;
    std::optional<std::string> start() override;
    void stop() override;
    bool selectDevice(const std::optional<std::string>& uid) override;
    void reconnect() override;
    void setVolume(double volume) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velmorant
