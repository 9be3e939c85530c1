#pragma once
// The movie writer the Program recorder writes through: one video track whose samples are
// appended as they are, placed by slot, and one track of 48 kHz stereo 32-bit PCM placed by
// its timeline time. The real one is a SegmentWriter (fragmented mov, 2 s fragments, movie time
// scale = the frame rate's); tests put in writers that fail or are not ready.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/EncodedSample.h"
#include "base/FormatDescription.h"
#include "capture/CaptureFormat.h"
#include "capture/FrameRate.h"
#include "capture/TimedAudioPacket.h"
#include "recording/SegmentWriter.h"

namespace velmorant {

class ProgramMovieWriter {
public:
    using Status = SegmentWriter::Status;
    virtual ~ProgramMovieWriter() = default;
    /// Creates the file with the session at time zero; true when writing.
    virtual bool start() = 0;
    virtual bool hasAudioInput() const = 0;
    virtual bool isVideoReadyForMoreMediaData() const { return true; }
    virtual bool isAudioReadyForMoreMediaData() const { return true; }
    virtual bool appendVideo(const EncodedSample& sample, int64_t slot) = 0;
    virtual bool appendAudio(const TimedAudioPacket& packet) = 0;
    virtual Status status() const = 0;
    virtual std::optional<std::string> errorText() const = 0;
    /// Closes the file; calls `completion` once with the final status.
    virtual void finish(std::function<void(Status)> completion) = 0;
};

/// Makes the writer for `url`; throws OperatorError when it cannot be made.
using ProgramMovieWriterFactory = std::function<std::unique_ptr<ProgramMovieWriter>(
    const std::filesystem::path& url, const FrameRate& rate, const VideoFormatDescription& video,
    const AudioFormat& audio)>;

/// The SegmentWriter-backed writer.
std::unique_ptr<ProgramMovieWriter> makeProgramMovieWriter(const std::filesystem::path& url, const FrameRate& rate,
                                                           const VideoFormatDescription& video,
                                                           const AudioFormat& audio);

}  // namespace velmorant
