#pragma once
// In-line questions about movie files: tracks, their formats, durations, track properties and
// still pictures, answered on the calling thread. Every operation has a fixed fallback instead
// of an error, and none of them logs a failure.
//
// libavformat answers synchronously, so each call simply runs to completion before it returns;
// callers may hold their own serial queue while calling (nothing here needs it). Each call is
// bounded by a deadline so that a stalled network source cannot hang its caller.
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "base/EncodedSample.h"
#include "base/MediaTime.h"
#include "base/PixelBuffer.h"

struct AVCodecContext;
struct AVCodecParameters;

namespace velmorant::AVSync {

enum class MediaType { video, audio };

/// One stream of a movie file.
struct AssetTrack {
    std::filesystem::path asset;
    int streamIndex = -1;
    MediaType mediaType = MediaType::video;
};

struct VideoTrackInfo {
    double naturalWidth = 0, naturalHeight = 0;
    /// Display transform (a, b, c, d, tx, ty) as stored in the track header; identity when none.
    std::array<double, 6> preferredTransform{1, 0, 0, 1, 0, 0};
    float nominalFrameRate = 0;
    MediaTime timeRangeStart = MediaTime::zero();
    MediaTime timeRangeDuration = MediaTime::zero();
};

/// How long one operation may block (default 10 s). Reading a stalled network file gives up
/// then: the operation returns its fallback and logs a warning.
void setTimeout(int64_t nanos);
int64_t timeout();

/// Runs `operation` and returns its value; absent when it fails. A call on the main thread
/// writes the debug line "AVSync.load called on the main thread" and goes on.
template <class T>
std::optional<T> load(const std::function<std::optional<T>()>& operation);
void noteMainThreadCall();

/// Tracks of one media type in file order; empty when none or unreadable.
std::vector<AssetTrack> tracks(const std::filesystem::path& asset, MediaType type);
/// The stream's codec description; empty when unreadable.
std::vector<CodecDescription> formatDescriptions(const AssetTrack& track);
/// The codec description of a demuxed stream's parameters (four-character code most
/// significant byte first, FFmpeg's codec name, size, sound layout, extradata).
CodecDescription codecDescription(const AVCodecParameters& parameters);
/// Duration of the longest stream measured from its packets (headers of fragmented or
/// truncated files are unreliable); zero time when unreadable.
MediaTime duration(const std::filesystem::path& asset);
/// Number of pictures in the first video stream, counted from its packets; absent when unreadable.
std::optional<int64_t> videoFrameCount(const std::filesystem::path& asset);
std::optional<VideoTrackInfo> videoInfo(const AssetTrack& track);
/// The picture shown at `time` (the last one starting at or before it), as BGRA; null when none.
PixelBufferRef image(const std::filesystem::path& asset, MediaTime time);

/// Whether an encoder or decoder context really runs on hardware (false when unknown).
bool usesHardware(const AVCodecContext* context);

template <class T>
std::optional<T> load(const std::function<std::optional<T>()>& operation) {
    noteMainThreadCall();
    try {
        return operation();
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace velmorant::AVSync
