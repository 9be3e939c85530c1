#include "app/DelayDiskEstimate.h"

#include <cmath>

#include <fmt/format.h>

#include "format/ByteCount.h"
#include "format/UIFormat.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {
constexpr int64_t largestBytes = 9'000'000'000'000'000;
}  // namespace

int64_t DelayDiskEstimate::wholeBytes(double bytes) {
    if (!(bytes > 0) || std::isinf(bytes)) return 0;
    if (bytes >= double(largestBytes)) return largestBytes;
    return int64_t(bytes);
}

std::string DelayDiskEstimate::shortBytes(int64_t bytes) { return UIFormat::byteCount(bytes); }

DelayDiskEstimate DelayDiskEstimate::estimate(const Input& in) {
    const double nominal = double(estimatedBytesPerSecond(in.codec, in.format));
    double rate = nominal;
    if (in.isRecording && in.measuredBytesPerSecond > 0) rate = in.measuredBytesPerSecond;
    if (!(rate > 0)) rate = 0;

    double buffer = in.bufferDurationSeconds;
    if (in.programDelayEnabled)
        if (const auto guarded = AppSettings::guardedBufferSeconds(in.delaySeconds, buffer)) buffer = *guarded;
    if (!(buffer > 0)) buffer = 0;
    const double held = in.isRecording ? in.bufferHeldSeconds : 0;

    DelayDiskEstimate result;
    result.bytesNeeded = wholeBytes(buffer * rate);
    const int64_t toWrite = wholeBytes((held < 0 ? buffer : buffer - held) * rate);
    const int64_t reserve = wholeBytes(in.minimumFreeSpaceGB * 1'000'000'000.0);
    // Both stay within ±9e18: no overflow.
    result.fits = in.disk.freeBytes - reserve >= toWrite;

    const std::string& volume = in.disk.volumeName;
    const std::string drive = volume.empty() || volume == "\u2014" ? "the recording drive" : volume;
    const std::string codec(label(in.codec));
    result.summary = "Holds about " + shortBytes(result.bytesNeeded) + " of " + codec + " on " + drive + " \u00b7 " +
                     shortBytes(in.disk.freeBytes) + " free.";
    if (result.fits) return result;

    const std::string proxy(label(RecordingCodec::proRes422Proxy));
    const bool proxyIsSmaller = in.codec != RecordingCodec::proRes422Proxy &&
                                estimatedBytesPerSecond(RecordingCodec::proRes422Proxy, in.format) <
                                    estimatedBytesPerSecond(in.codec, in.format);
    const std::string advice = proxyIsSmaller ? "Free up space or choose " + proxy + " in Settings \u203a Recording."
                                              : "Free up space or choose a shorter delay.";
    result.warning = "Not enough free space for a " + UIFormat::delay(in.delaySeconds) + " delay at " + codec + ". " +
                     advice;
    return result;
}

}  // namespace velmorant
