#include "base/FormatDescription.h"

#include <cerrno>

extern "C" {
#include <libavutil/error.h>
}

namespace velmorant {

AudioFormatDescription makePCMFormatDescription(int64_t sampleRate, int64_t channelCount, int64_t bitsPerChannel,
                                                int* status) {
    const char* codecName = bitsPerChannel == 16 ? "pcm_s16le"
                            : bitsPerChannel == 24 ? "pcm_s24le"
                            : bitsPerChannel == 32 ? "pcm_s32le"
                                                   : nullptr;
    bool valid = codecName && sampleRate >= 1 && sampleRate <= 768000 && channelCount >= 1 && channelCount <= 64;
    if (status) *status = valid ? 0 : AVERROR(EINVAL);
    if (!valid) return nullptr;
    auto d = std::make_shared<CodecDescription>();
    d->kind = CodecDescription::Kind::audio;
    d->fourcc = fourCC("lpcm");
    d->codecName = codecName;
    d->sampleRate = int32_t(sampleRate);
    d->channelCount = int32_t(channelCount);
    d->bitsPerSample = int32_t(bitsPerChannel);
    return d;
}

}  // namespace velmorant
