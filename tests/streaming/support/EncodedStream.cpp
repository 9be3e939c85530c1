#include "support/EncodedStream.h"

#include <algorithm>
#include <cstring>

#include "base/PixelBuffer.h"
#include "capture/TestPatternGenerator.h"
#include "capture/ToneGenerator.h"
#include "streaming/FfmpegStreamEncoderBackend.h"

namespace velmorant::test {

std::vector<std::variant<const EncodedVideoPacket*, const EncodedAudioPacket*>> EncodedStream::inOrder() const {
    std::vector<std::variant<const EncodedVideoPacket*, const EncodedAudioPacket*>> out;
    out.reserve(video.size() + audio.size());
    size_t v = 0, a = 0;
    while (v < video.size() || a < audio.size()) {
        if (a == audio.size() || (v < video.size() && video[v].dtsMs <= audio[a].ptsMs))
            out.emplace_back(&video[v++]);
        else
            out.emplace_back(&audio[a++]);
    }
    return out;
}

EncodedStream EncodedStream::make(int width, int height, FrameRate rate, int64_t videoBitrate, double seconds,
                                  double keyframeSeconds, bool grain) {
    EncodedStream out;
    auto encoder = StreamVideoEncoder::create(
        width, height, rate, videoBitrate, keyframeSeconds, false,
        {std::make_shared<FfmpegStreamEncoderBackend>(FfmpegStreamEncoderBackend::Options{2, false}), {}, {}});
    auto videoConnection = encoder->connectPacket([&](const EncodedVideoPacket& p) { out.video.push_back(p); });
    StreamAudioEncoder audioEncoder(128'000);
    out.audioSpecificConfig = audioEncoder.audioSpecificConfig();
    auto audioConnection = audioEncoder.connectPacket([&](const EncodedAudioPacket& p) { out.audio.push_back(p); });

    CaptureFormat format;
    format.width = width;
    format.height = height;
    format.frameRate = rate;
    TestPatternGenerator pattern(format, false);
    ToneGenerator tone(AudioFormat{48'000, 2, 32});
    std::vector<float> sound;
    const int64_t frames = rate.frames(seconds);
    int64_t sample = 0;
    for (int64_t frame = 0; frame < frames; ++frame) {
        auto picture = PixelBuffer::create(PixelFormat::uyvy422, width, height);
        pattern.draw(picture->data(0), picture->stride(0), frame, "10:00:00:00", "12:00:00", "STREAM", false);
        if (grain) {
            uint32_t state = uint32_t(frame) * 2654435761u + 1;
            for (int y = 0; y < height; ++y) {
                uint8_t* row = picture->data(0) + picture->stride(0) * size_t(y);
                for (int x = 1; x < 2 * width; x += 2) {  // the luma bytes
                    state = state * 1664525u + 1013904223u;
                    row[x] = uint8_t(std::clamp(int(row[x]) + int(state >> 28) - 8, 16, 235));
                }
            }
        }
        encoder->encode(picture, rate.seconds(frame) * 1000.0);

        // The sound up to the next picture's time.
        const int64_t until = int64_t(rate.seconds(frame + 1) * 48'000.0);
        const auto pcm = tone.generate(until - sample);
        sound.resize(pcm.size() / 4);
        for (size_t i = 0; i < sound.size(); ++i) {
            int32_t value;
            std::memcpy(&value, pcm.data() + 4 * i, 4);
            sound[i] = float(double(value) / 2147483648.0);
        }
        audioEncoder.encode(sound, sample);
        sample = until;
    }
    return out;
}

}  // namespace velmorant::test
