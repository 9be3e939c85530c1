#pragma once
// The system's output devices through Qt Multimedia: QMediaDevices::audioOutputs() (sinks
// only), QAudioDevice::id() as the unique id and description() as the name, the default
// output, and QMediaDevices::audioOutputsChanged for observers. Handles are handed out per id
// and stay the same for the directory's life, also when a device is unplugged and returns.
// Make and use it on the main thread of a running QCoreApplication.
#include <QByteArray>
#include <QMediaDevices>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/AudioOutputDirectory.h"

namespace velmorant {

class QtAudioOutputDirectory final : public AudioOutputDirectory {
public:
    QtAudioOutputDirectory();
    ~QtAudioOutputDirectory() override;

    std::vector<AudioDeviceID> deviceList() const override;
    int outputChannelCount(AudioDeviceID device) const override;
    std::optional<std::string> string(AudioDeviceID device, AudioDeviceProperty property) const override;
    std::optional<AudioDeviceID> defaultOutput() const override;
    int compareNames(std::string_view a, std::string_view b) const override;
    Connection observeChanges(std::function<void()> handler) override;

    /// The object whose audioOutputsChanged signal the observers follow.
    QMediaDevices& mediaDevices() { return *mediaDevices_; }

private:
    AudioDeviceID handleFor(const QByteArray& id) const;
    std::optional<QAudioDevice> device(AudioDeviceID handle) const;

    Signal<> changed_;
    std::unique_ptr<QMediaDevices> mediaDevices_;
    mutable std::mutex lock_;
    mutable std::vector<QByteArray> ids_;  // handle − 1 → device id
};

}  // namespace velmorant
