#pragma once
// Writes a clip movie: a plain (not fragmented) QuickTime movie through libavformat's "mov"
// muxer, holding compressed samples exactly as the segments stored them.
//
// The movie's timeline starts at the first frame of the clip: frame `firstFrame` of the series
// is at time 0, each picture lasts one frame duration d on the time scale t of the frame rate
// (movie and video track time scale t), and the movie lasts `frameCount` × d. Samples are
// trimmed to that window: pictures outside it are dropped (exact, the recording codecs are
// intra-only), sound is cut to the sample frame. Sound keeps the time scale of its sample rate.
//
// The caller reserves the file (creating it exclusively, so that no existing file is ever
// replaced) and removes it when the movie is not finished. Not thread-safe.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "clips/SegmentSampleCursor.h"

namespace velmorant {

class ClipMovieWriter {
public:
    /// Opens the reserved file and writes the movie header. `audio` null: a movie without
    /// sound. Throws ClipExportError: fileSystem when the file cannot be opened, writerFailed
    /// when the muxer refuses the formats.
    ClipMovieWriter(std::filesystem::path url, FrameRate rate, int64_t firstFrame, int64_t frameCount,
                    const AVCodecParameters& video, const AVCodecParameters* audio);
    ~ClipMovieWriter();
    ClipMovieWriter(const ClipMovieWriter&) = delete;
    ClipMovieWriter& operator=(const ClipMovieWriter&) = delete;

    bool hasAudio() const { return audioStream_ >= 0; }
    /// Writes one picture (a cursor's video sample); false when it lies outside the clip.
    /// Throws ClipExportError (writerFailed) when the muxer refuses it.
    bool appendVideo(SegmentSampleCursor::Sample&& sample);
    /// Writes the part of a sound packet that lies inside the clip; false when none does.
    bool appendAudio(SegmentSampleCursor::Sample&& sample);
    /// Writes the movie's index and closes the file. Throws ClipExportError (writerFailed).
    void finish();

    int64_t videoPackets() const { return videoPackets_; }
    const std::filesystem::path& url() const { return url_; }

private:
    void write(AVPacket* packet, const char* what);
    void close();

    std::filesystem::path url_;
    FrameRate rate_;
    int64_t firstFrame_, frameCount_;
    AVFormatContext* ctx_ = nullptr;
    int videoStream_ = -1, audioStream_ = -1;
    int sampleRate_ = 0, blockAlign_ = 1;
    int64_t audioStart_ = 0, audioEnd_ = 0;  // the clip's window in sample frames of the series
    int64_t videoPackets_ = 0;
    bool finished_ = false;
};

}  // namespace velmorant
