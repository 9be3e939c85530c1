#pragma once
// Compression sessions on libavcodec. Each session owns its encoder(s) and worker thread(s):
//   ProRes 422 (HQ, standard, LT, proxy)  FFmpeg's "prores" encoder; the encoder is single-threaded,
//                                          so a session runs several independent instances
//                                          ("lanes") side by side and reports in input order
//   H.264 all-intra                        h264_vaapi when a VAAPI device works, else libx264
//   HEVC all-intra                         hevc_vaapi when a VAAPI device works, else libx265
// Pictures are converted on the worker straight into the encoder's input frame.
#include <memory>

#include "recording/CompressionSession.h"

namespace velmorant {

class FfmpegCompressionBackend final : public CompressionBackend {
public:
    struct Options {
        /// ProRes instances per session; 0: half the machine's cores, at most 4.
        int proResLanes = 0;
        /// Try the VAAPI encoders before the software ones.
        bool tryHardware = true;
    };

    FfmpegCompressionBackend() = default;
    explicit FfmpegCompressionBackend(Options options) : options_(options) {}
    /// The process-wide backend with the default options.
    static std::shared_ptr<FfmpegCompressionBackend> shared();

    std::unique_ptr<CompressionSession> makeSession(const CaptureFormat& format, RecordingCodec codec,
                                                    int32_t& status) override;

    /// The x264/x265 speed presets the sessions use.
    static constexpr const char* h264Preset = "ultrafast";
    static constexpr const char* hevcPreset = "ultrafast";

private:
    Options options_;
};

}  // namespace velmorant
