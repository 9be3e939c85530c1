/*
 * Forwards flat C calls to the function table of the NDI runtime held by the shared loader.
 * Handles are the runtime's own pointers, passed through unchanged, and nothing is cached here: a
 * call that needs the runtime fetches the table, tests it and the handle, and only then goes
 * through it. Finder calls share one routine that waits and lists, then copy the names out before
 * returning. Capture lends a frame to a handler and gives it back to the runtime within the same
 * call.
 */
#include "devices/ndi/VVNDI.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/Utf8.h"
#include "devices/ndi/NDILibraryLoader.h"
#include "devices/ndi/VVNDIFunctions.h"

using velmorant::NDILibraryLoader;
using velmorant::ndiFourCC;

namespace {

const VVNDIFunctions* runtime() { return NDILibraryLoader::shared().functions(); }

constexpr int32_t colorFormatUYVYOrBGRA = 1;
constexpr int32_t bandwidthHighest = 100;
constexpr int32_t progressive = 1;

/// Copies `text` into `buffer` of `capacity` bytes, cut at a UTF-8 boundary and terminated.
void copyCut(std::string_view text, char* buffer, int capacity) {
    // Needs a capacity of at least 1, which callers check: 0 less 1 would wrap to a huge size.
    // With capacity 5, "Caméra" may use 4 bytes; the two-byte "é" would end at byte 5, so "Cam" is
    // kept and the terminator goes to index 3.
    const size_t n = velmorant::utf8PrefixLength(text, size_t(capacity) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

bool isUTF8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const size_t n = velmorant::validUTF8SequenceLength(text, at);
        // A length of 0 marks a malformed sequence; going on would also loop forever, as `at`
        // would not move. Empty text passes as valid, so callers that want a name test for that
        // separately.
        if (n == 0) return false;
        at += n;
    }
    return true;
}

// The returned array belongs to the runtime and lasts until the next call on this finder, so
// callers must copy what they keep before they return.
const char* const* currentSources(const VVNDIFunctions* f, void* finder, uint32_t waitMs, uint32_t& count) {
    // The result of the wait is ignored: after a timeout the current list is still wanted.
    if (waitMs != 0) f->findWait(finder, waitMs);
    count = 0;
    const char* const* names = f->findSources(finder, &count);
    // A null list forces the count to 0, so loops bounded by it never index a null array.
    if (!names) count = 0;
    return names;
}

}  // namespace

extern "C" {

bool VVNDILoad(const char* const* paths, int count) { return NDILibraryLoader::shared().load(paths, count); }

const char* VVNDIVersion(void) {
    const auto* f = runtime();
    const char* v = f ? f->version() : nullptr;
    return v ? v : "";
}

const char* VVNDILoadError(void) { return NDILibraryLoader::shared().error(); }

void* VVNDIFinderCreate(void) {
    const auto* f = runtime();
    return f ? f->findCreate(true) : nullptr;
}

void VVNDIFinderDestroy(void* finder) {
    if (const auto* f = runtime(); f && finder) f->findDestroy(finder);
}

int VVNDIFinderSources(void* finder, uint32_t waitMs, char* names, int maximum, int bytesPerName) {
    const auto* f = runtime();
    if (!f || !finder) return 0;
    uint32_t count = 0;
    const char* const* sources = currentSources(f, finder, waitMs, count);
    // Without a usable buffer the call is a plain count query. With 5 sources and `maximum` 3,
    // three slots are filled and 5 is returned, so a caller can tell that the list was cut. A null
    // entry still takes its slot, as an empty string.
    if (maximum > 0 && names && bytesPerName > 0) {
        const int copied = int(std::min<uint32_t>(count, uint32_t(maximum)));
        for (int i = 0; i < copied; ++i)
            copyCut(sources[i] ? std::string_view(sources[i]) : std::string_view(), names + size_t(i) * size_t(bytesPerName),
                    bytesPerName);
    }
    return int(std::min<uint32_t>(count, uint32_t(INT32_MAX)));
}

void* VVNDIReceiverCreate(const char* sourceName, const char* receiverName) {
    const auto* f = runtime();
    if (!f || !sourceName) return nullptr;
    return f->receiverCreate(sourceName, receiverName ? receiverName : "", colorFormatUYVYOrBGRA, bandwidthHighest,
                             false);
}

void VVNDIReceiverDestroy(void* receiver) {
    if (const auto* f = runtime(); f && receiver) f->receiverDestroy(receiver);
}

int VVNDIReceiverCapture(void* receiver, uint32_t timeoutMs, void* context, VVNDIVideoHandler onVideo,
                         VVNDIAudioHandler onAudio) {
    const auto* f = runtime();
    if (!f || !receiver) return VVNDIFrameError;
    // Zeroed first, so a data pointer the runtime leaves unset reads as null and no handler is
    // called.
    VVNDICapturedFrame frame{};
    const int kind = f->receiverCapture(receiver, &frame, timeoutMs);
    switch (kind) {
    case VVNDIFrameVideo:
        if (onVideo && frame.video.data) onVideo(context, &frame.video);
        // Freed after the handler returns, and also when no handler ran; the handler must copy
        // what it wants to keep.
        f->receiverFree(receiver, kind, &frame);
        return VVNDIFrameVideo;
    case VVNDIFrameAudio:
        // Sound in another sample layout is skipped but still freed and reported as audio, so that
        // return value does not prove the handler ran.
        if (onAudio && frame.audio.data && frame.audioFourCC == ndiFourCC('F', 'L', 'T', 'p'))
            onAudio(context, &frame.audio);
        f->receiverFree(receiver, kind, &frame);
        return VVNDIFrameAudio;
    case VVNDIFrameMetadata:
        // Metadata is not handed on, yet it holds runtime memory and must be freed too.
        f->receiverFree(receiver, kind, &frame);
        return VVNDIFrameMetadata;
    case VVNDIFrameError:
        return VVNDIFrameError;
    case VVNDIFrameStatusChange:
        return VVNDIFrameStatusChange;
    // Kinds not listed above are reported as no frame.
    default:
        return VVNDIFrameNone;
    }
}

void VVNDIReceiverSetTally(void* receiver, bool onProgram, bool onPreview) {
    if (const auto* f = runtime(); f && receiver) f->receiverSetTally(receiver, onProgram, onPreview);
}

void* VVNDISenderCreate(const char* sourceName) {
    const auto* f = runtime();
    if (!f || !sourceName) return nullptr;
    // The two flags turn off the runtime's own clocking of video and audio.
    return f->senderCreate(sourceName, false, false);
}

void VVNDISenderDestroy(void* sender) {
    if (const auto* f = runtime(); f && sender) f->senderDestroy(sender);
}

void VVNDISenderVideo(void* sender, const uint8_t* data, int32_t width, int32_t height, int32_t bytesPerRow,
                      uint32_t fourCC, int32_t frameRateN, int32_t frameRateD, int64_t timecode) {
    const auto* f = runtime();
    if (!f || !sender || !data) return;
    VVNDIOutgoingVideo video{};
    video.width = width;
    video.height = height;
    video.fourCC = fourCC;
    video.frameRateN = frameRateN;
    video.frameRateD = frameRateD;
    // Assumes square pixels: 1920 by 1080 gives about 1.778. The test for 0 avoids a division by
    // zero.
    video.aspectRatio = height != 0 ? float(width) / float(height) : 0.0f;
    video.frameFormat = progressive;
    video.timecode = timecode;
    video.data = data;
    video.lineStride = bytesPerRow;
    video.timestamp = 0;
    f->senderVideo(sender, &video);
}

void VVNDISenderAudio(void* sender, const float* data, int32_t sampleRate, int32_t channels, int32_t samples,
                      int64_t timecode) {
    const auto* f = runtime();
    // The upper limit keeps `samples * 4` below from overflowing 32 bits.
    if (!f || !sender || !data || samples <= 0 || samples > INT32_MAX / 4) return;
    VVNDIOutgoingAudio audio{};
    audio.sampleRate = sampleRate;
    audio.channels = channels;
    audio.samples = samples;
    audio.timecode = timecode;
    audio.fourCC = ndiFourCC('F', 'L', 'T', 'p');
    audio.data = data;
    // Channels must lie back to back, 4 bytes per sample: with 1600 samples, channel 1 starts 6400
    // bytes after channel 0.
    audio.channelStride = samples * 4;
    audio.timestamp = 0;
    f->senderAudio(sender, &audio);
}

int32_t VVNDISenderConnections(void* sender) {
    const auto* f = runtime();
    if (!f || !sender) return 0;
    return std::max<int32_t>(0, f->senderConnections(sender, 0));
}

void VVNDISenderName(void* sender, char* buffer, int capacity) {
    if (!buffer || capacity <= 0) return;
    // Emptied before the other checks, so the caller reads "" when there is no runtime, sender or
    // name.
    buffer[0] = 0;
    const auto* f = runtime();
    if (!f || !sender) return;
    const char* name = f->senderName(sender);
    if (name) copyCut(name, buffer, capacity);
}

}  // extern "C"

namespace velmorant {

VVNDISourceList VVNDIFinderSourceNames(void* finder, uint32_t waitMs, int maximum) {
    VVNDISourceList list;
    const auto* f = runtime();
    if (!f || !finder) return list;
    uint32_t count = 0;
    const char* const* sources = currentSources(f, finder, waitMs, count);
    list.count = int(std::min<uint32_t>(count, uint32_t(INT32_MAX)));
    const uint32_t kept = maximum > 0 ? std::min<uint32_t>(count, uint32_t(maximum)) : 0;
    for (uint32_t i = 0; i < kept; ++i) {
        std::string_view name = sources[i] ? std::string_view(sources[i]) : std::string_view();
        // Skipped names are not made up from later entries: with 6 sources, `maximum` 4 and one
        // malformed name among the first four, `count` is 6 and `names` holds 3. Positions in
        // `names` therefore need not match the runtime's.
        if (!name.empty() && isUTF8(name)) list.names.emplace_back(name);
    }
    return list;
}

std::string VVNDISenderFullName(void* sender) {
    const auto* f = runtime();
    if (!f || !sender) return {};
    const char* name = f->senderName(sender);
    return name ? std::string(name) : std::string();
}

}  // namespace velmorant
