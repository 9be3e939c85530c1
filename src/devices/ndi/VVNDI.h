#pragma once
// The flat interface to the NDI runtime. The runtime is loaded at run time (VVNDILoad) and
// reached only through these functions; no other component touches its structures. Every
// function may be called from any thread. Apart from VVNDILoad, each does nothing, or returns
// the neutral value given, while no runtime is loaded or when the handle it is given is null.
// No function throws, logs or blocks beyond the waits its arguments give.
#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
#include <string>
#include <vector>
extern "C" {
#endif

/// One received picture, valid only during the video callback.
typedef struct VVNDIVideo {
    int32_t width;
    int32_t height;
    /// The runtime's pixel FourCC ('U' | 'Y' << 8 | ...).
    uint32_t fourCC;
    int32_t frameRateN;
    int32_t frameRateD;
    /// Bytes per line; 0 or less when the runtime gave none.
    int32_t lineStride;
    int32_t frameFormat;
    float aspectRatio;
    const uint8_t* data;
    /// 100 ns units, or INT64_MAX when the runtime marks it undefined.
    int64_t timestamp;
} VVNDIVideo;

/// One received sound packet of planar 32-bit float samples, valid only during the audio callback.
typedef struct VVNDIAudio {
    int32_t sampleRate;
    int32_t channels;
    /// Samples per channel.
    int32_t samples;
    /// Bytes from the start of one channel to the next; may be 0.
    int32_t channelStride;
    /// Channel 0 first.
    const float* data;
    int64_t timestamp;
} VVNDIAudio;

typedef void (*VVNDIVideoHandler)(void* context, const VVNDIVideo* video);
typedef void (*VVNDIAudioHandler)(void* context, const VVNDIAudio* audio);

/// Frame kinds of VVNDIReceiverCapture.
enum {
    VVNDIFrameNone = 0,
    VVNDIFrameVideo = 1,
    VVNDIFrameAudio = 2,
    VVNDIFrameMetadata = 3,
    VVNDIFrameError = 4,
    VVNDIFrameStatusChange = 100,
};

/// Loads the first of `paths` that gives a working runtime; true when a runtime is loaded.
/// After a success every later call returns true at once.
bool VVNDILoad(const char* const* paths, int count);
/// The runtime's version text; "" when none is loaded.
const char* VVNDIVersion(void);
/// The last load failure.
const char* VVNDILoadError(void);

/// A finder that lists local sources too, in no group; null when the runtime gives none.
void* VVNDIFinderCreate(void);
void VVNDIFinderDestroy(void* finder);
/// Waits up to `waitMs` for a change (not when 0), then copies the first min(count, maximum)
/// source names into consecutive slots of `bytesPerName` bytes, each cut at a UTF-8 boundary to
/// at most bytesPerName − 1 bytes and terminated. Returns how many sources the runtime knows.
int VVNDIFinderSources(void* finder, uint32_t waitMs, char* names, int maximum, int bytesPerName);

/// A receiver of `sourceName` (UYVY for opaque pictures, BGRA with alpha; highest bandwidth;
/// fields as whole frames); null when the runtime refuses.
void* VVNDIReceiverCreate(const char* sourceName, const char* receiverName);
void VVNDIReceiverDestroy(void* receiver);
/// Waits up to `timeoutMs` for one frame and hands a picture or planar float sound to its
/// handler (either may be null). Returns the frame kind; VVNDIFrameError at once without a
/// runtime or receiver.
int VVNDIReceiverCapture(void* receiver, uint32_t timeoutMs, void* context, VVNDIVideoHandler onVideo,
                         VVNDIAudioHandler onAudio);
void VVNDIReceiverSetTally(void* receiver, bool onProgram, bool onPreview);

/// A source published under `sourceName`, paced by the caller; null when the runtime refuses.
void* VVNDISenderCreate(const char* sourceName);
void VVNDISenderDestroy(void* sender);
/// Sends one progressive picture; returns when the runtime is done with `data`.
void VVNDISenderVideo(void* sender, const uint8_t* data, int32_t width, int32_t height, int32_t bytesPerRow,
                      uint32_t fourCC, int32_t frameRateN, int32_t frameRateD, int64_t timecode);
/// Sends planar float sound; nothing for no samples or no data.
void VVNDISenderAudio(void* sender, const float* data, int32_t sampleRate, int32_t channels, int32_t samples,
                      int64_t timecode);
/// Receivers connected now, without waiting.
int32_t VVNDISenderConnections(void* sender);
/// Empties the buffer (capacity above 0), then copies the full published name, cut to
/// capacity − 1 bytes at a UTF-8 boundary and terminated.
void VVNDISenderName(void* sender, char* buffer, int capacity);

#ifdef __cplusplus
}

namespace velmorant {

/// A FourCC from its four characters, first character in the low byte.
constexpr uint32_t ndiFourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

struct VVNDISourceList {
    /// The runtime's count.
    int count = 0;
    /// The first min(count, maximum) names, whole; empty names and names that
    /// are not UTF-8 are left out.
    std::vector<std::string> names;
};

/// As VVNDIFinderSources, but the names come back whole, so nothing is keyed or opened by a
/// cut name.
VVNDISourceList VVNDIFinderSourceNames(void* finder, uint32_t waitMs, int maximum);
/// The full published name of a sender, whole; "" without runtime or sender.
std::string VVNDISenderFullName(void* sender);

}  // namespace velmorant
#endif
