#pragma once
// The device side of an AudioPlaybackEngine: an output that pulls interleaved 48 kHz stereo
// float sound from a render function on its own thread. Implementations: NullAudioOutput here
// (no device: nothing is pulled) and the Qt Multimedia output in the qtaudio library.
//
// `start`, `stop`, `selectDevice` and `reconnect` are called on the main thread. The render
// function may be called on any one thread between `start` and the return of `stop`.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace velmorant {

class AudioOutput {
public:
    /// Fills `frames` interleaved stereo frames at `out`. Must not block or allocate.
    using Render = std::function<void(float* out, int64_t frames)>;

    virtual ~AudioOutput() = default;

    /// Set once before the first `start`.
    virtual void setRender(Render render) = 0;
    /// Called on the main thread when the device went away or changed its configuration; the
    /// output has stopped pulling by then.
    virtual void setConfigurationChangeHandler(std::function<void()> handler) = 0;
    /// Starts pulling from the chosen device; the error text when it cannot.
    virtual std::optional<std::string> start() = 0;
    virtual void stop() = 0;
    /// Chooses the device with this unique id, or the system default output when absent;
    /// false (keeping the previous choice) when there is no such device. Takes effect at the
    /// next `start`.
    virtual bool selectDevice(const std::optional<std::string>& uid) = 0;
    /// Rewires to the current device after a configuration change.
    virtual void reconnect() = 0;
    /// Output gain, 0…1.
    virtual void setVolume(double volume) = 0;
};

/// For machines without a sound device: starts, never pulls, and knows only the default.
class NullAudioOutput final : public AudioOutput {
public:
    void setRender(Render) override {}
    void setConfigurationChangeHandler(std::function<void()>) override {}
    std::optional<std::string> start() override { return std::nullopt; }
    void stop() override {}
    bool selectDevice(const std::optional<std::string>& uid) override { return !uid.has_value(); }
    void reconnect() override {}
    void setVolume(double) override {}
};

}  // namespace velmorant
