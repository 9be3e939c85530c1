#pragma once
// The microphone paired with a camera: 48 kHz, 2 channels of 32-bit signed little-endian
// samples, read in blocks. `AlsaAudioSource` reads an ALSA capture card; tests script one.
#include <cstdint>
#include <memory>
#include <string>

namespace velmorant {

class UvcAudioSource {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 2;
    static constexpr int bytesPerFrame = channels * 4;

    virtual ~UvcAudioSource() = default;
    /// The name the operator knows the microphone by.
    virtual std::string name() const = 0;
    /// Opens the microphone; false (with the reason in `error`) when it cannot be used.
    virtual bool open(std::string& error) = 0;
    /// Reads up to `maxFrames` sample frames into `out`, waiting up to `timeoutMs`: the frames
    /// read (0 on timeout), or −1 when the microphone is gone.
    virtual int64_t read(uint8_t* out, int64_t maxFrames, int timeoutMs) = 0;
    virtual void close() = 0;
};

/// An ALSA capture card, through the "plughw:" plugin so that the card's own format is converted.
std::unique_ptr<UvcAudioSource> makeAlsaAudioSource(std::string card, std::string name);

}  // namespace velmorant
