#pragma once
// The function set behind the flat VVNDI functions. A runtime's own function table is bound to
// it by an adapter library: the runtime's version-6 table goes in, this set comes out. The
// simulated runtime fills it directly. Plain C, so an adapter built elsewhere can fill it.
#include <stdbool.h>
#include <stdint.h>

#include "devices/ndi/VVNDI.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Raised whenever the layout of VVNDIFunctions or its records changes.
#define VVNDI_INTERFACE_VERSION 1

/// What VVNDIFunctions.capture fills; `opaque` belongs to the runtime and goes back to `release`.
typedef struct VVNDICapturedFrame {
    VVNDIVideo video;
    VVNDIAudio audio;
    /// The sound's sample layout ("FLTp" is planar float).
    uint32_t audioFourCC;
    void* opaque;
} VVNDICapturedFrame;

typedef struct VVNDIOutgoingVideo {
    int32_t width;
    int32_t height;
    uint32_t fourCC;
    int32_t frameRateN;
    int32_t frameRateD;
    float aspectRatio;
    /// 1: progressive.
    int32_t frameFormat;
    int64_t timecode;
    const uint8_t* data;
    int32_t lineStride;
    /// 0: the runtime stamps the frame itself.
    int64_t timestamp;
} VVNDIOutgoingVideo;

typedef struct VVNDIOutgoingAudio {
    int32_t sampleRate;
    int32_t channels;
    int32_t samples;
    int64_t timecode;
    uint32_t fourCC;
    const float* data;
    int32_t channelStride;
    int64_t timestamp;
} VVNDIOutgoingAudio;

typedef struct VVNDIFunctions {
    const char* (*version)(void);
    void* (*findCreate)(bool showLocalSources);
    void (*findDestroy)(void* finder);
    bool (*findWait)(void* finder, uint32_t timeoutMs);
    /// The current names; valid until the next call on this finder. An entry may be null.
    const char* const* (*findSources)(void* finder, uint32_t* count);
    /// `colorFormat` 1 is UYVY or BGRA; `bandwidth` 100 is the highest.
    void* (*receiverCreate)(const char* sourceName, const char* receiverName, int32_t colorFormat,
                            int32_t bandwidth, bool allowFields);
    void (*receiverDestroy)(void* receiver);
    /// Returns the frame kind (VVNDIFrame…); fills `frame` for video and sound.
    int (*receiverCapture)(void* receiver, VVNDICapturedFrame* frame, uint32_t timeoutMs);
    /// Frees what a capture of `kind` gave (video, sound or metadata).
    void (*receiverFree)(void* receiver, int kind, VVNDICapturedFrame* frame);
    void (*receiverSetTally)(void* receiver, bool onProgram, bool onPreview);
    void* (*senderCreate)(const char* sourceName, bool clockVideo, bool clockAudio);
    void (*senderDestroy)(void* sender);
    void (*senderVideo)(void* sender, const VVNDIOutgoingVideo* video);
    void (*senderAudio)(void* sender, const VVNDIOutgoingAudio* audio);
    int32_t (*senderConnections)(void* sender, uint32_t timeoutMs);
    const char* (*senderName)(void* sender);
} VVNDIFunctions;

/// The adapter library exports these two. The version is checked first; Bind then fills
/// `functions` from the runtime's `table` and runs the runtime's initialisation: 1 when both
/// worked, 0 when the runtime cannot run on this processor.
typedef int (*VVNDIAdapterVersionEntry)(void);
typedef int (*VVNDIAdapterBindEntry)(const void* table, int interfaceVersion, VVNDIFunctions* functions);
#define VVNDI_ADAPTER_VERSION_SYMBOL "VVNDIAdapterInterfaceVersion"
#define VVNDI_ADAPTER_BIND_SYMBOL "VVNDIAdapterBind"
#define VVNDI_ADAPTER_FILE_NAME "libvelmorant-ndi-adapter.so"

#ifdef __cplusplus
}
#endif
