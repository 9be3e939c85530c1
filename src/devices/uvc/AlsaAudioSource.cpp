/*
 * Records sound from one ALSA card for a capture loop that polls it. open() leaves a started,
 * non-blocking stream, and read() waits for data up to its timeout and hands over what has
 * arrived. A result of 0 means try again; a negative one means that no stream is open or that it
 * could not be recovered.
 */
#include <alsa/asoundlib.h>

#include "devices/uvc/UvcAudioSource.h"

namespace velmorant {

namespace {
class AlsaAudioSource final : public UvcAudioSource {
public:
    AlsaAudioSource(std::string card, std::string name) : card_(std::move(card)), name_(std::move(name)) {}
    ~AlsaAudioSource() override { close(); }

    std::string name() const override { return name_; }

    bool open(std::string& error) override {
        close();
        const std::string device = "plughw:" + card_;
        int rc = snd_pcm_open(&pcm_, device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
        // ALSA may resample (the 1), and the last argument is its latency in microseconds: 100'000
        // asks for 0.1 s of buffering.
        if (rc >= 0)
            rc = snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S32_LE, SND_PCM_ACCESS_RW_INTERLEAVED, channels, sampleRate,
                                    1, 100'000);
        if (rc >= 0) rc = snd_pcm_start(pcm_);
        if (rc < 0) {
            error = snd_strerror(rc);
            close();
            return false;
        }
        return true;
    }

    int64_t read(uint8_t* out, int64_t maxFrames, int timeoutMs) override {
        if (!pcm_) return -1;
        int rc = snd_pcm_wait(pcm_, timeoutMs);
        if (rc == 0) return 0;
        // An overrun or a suspend is repaired here and reading goes on; only a failed repair ends
        // the source.
        if (rc < 0 && snd_pcm_recover(pcm_, rc, 1) < 0) return -1;
        snd_pcm_sframes_t got = snd_pcm_readi(pcm_, out, snd_pcm_uframes_t(maxFrames));
        if (got == -EAGAIN) return 0;
        if (got == -ENODEV) return -1;
        if (got < 0) {
            if (snd_pcm_recover(pcm_, int(got), 1) < 0) return -1;
            return 0;
        }
        return int64_t(got);
    }

    void close() override {
        if (pcm_) snd_pcm_close(pcm_);
        pcm_ = nullptr;
    }

private:
    std::string card_, name_;
    snd_pcm_t* pcm_ = nullptr;
};
}  // namespace

std::unique_ptr<UvcAudioSource> makeAlsaAudioSource(std::string card, std::string name) {
    return std::make_unique<AlsaAudioSource>(std::move(card), std::move(name));
}

}  // namespace velmorant
