#pragma once
// Compression sessions on our own ProRes 422 encoder (ProResEncoder): one worker thread per
// session takes the pictures in order and codes their slices with the helper threads of one
// pool that every session of the process shares, sized to the cores the process may run on; a
// busy pool leaves each worker to code its own slices, so sessions never wait on each other.
// Compressed frames are written into buffers that return to the session when the last sample
// holding them goes.
//
// recordingCompressionBackend() is what FrameEncoder uses: the ProRes codecs on this backend
// for '2vuy' and v210 pictures, everything else (and every codec when the environment variable
// VELMORANT_PRORES_ENCODER is "ffmpeg") on libavcodec's.
#include <memory>

#include "recording/CompressionSession.h"

namespace velmorant {

class RowWorkers;

class ProResCompressionBackend final : public CompressionBackend {
public:
    struct Options {
        /// Helper threads of its own per session besides its worker; negative: none for
        /// pictures smaller than 1280 × 720, the shared pool for the others.
        int sliceThreads = -1;
    };

    ProResCompressionBackend() = default;
    explicit ProResCompressionBackend(Options options) : options_(options) {}
    static std::shared_ptr<ProResCompressionBackend> shared();
    /// The slice helpers every session shares: one fewer than the process's cores.
    static RowWorkers& sliceWorkers();

    /// Null with AVERROR(EINVAL) for a codec or picture format the encoder does not take
    /// (see ProResEncoder::supports).
    std::unique_ptr<CompressionSession> makeSession(const CaptureFormat& format, RecordingCodec codec,
                                                    int32_t& status) override;

private:
    Options options_;
};

/// The environment variable that picks libavcodec's ProRes encoder instead of ours ("ffmpeg").
constexpr const char* proResEncoderVariable = "VELMORANT_PRORES_ENCODER";

/// The backend recordings are compressed with (see the top of this file).
std::shared_ptr<CompressionBackend> recordingCompressionBackend();

}  // namespace velmorant
