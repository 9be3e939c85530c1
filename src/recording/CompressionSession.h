#pragma once
// The compression service behind FrameEncoder: a session takes pictures, returns at once and
// reports each compressed picture later to its output listeners, on a thread of its own. The
// FFmpeg backend is the real one; tests inject faults through a fake one.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/Connection.h"
#include "base/EncodedSample.h"
#include "base/MediaTime.h"
#include "base/PixelBuffer.h"
#include "capture/CaptureFormat.h"
#include "capture/RecordingCodec.h"

namespace velmorant {

/// Statuses of session calls and outputs: 0 is success; any other value is a failure, most of
/// them FFmpeg error codes (negative AVERROR values). These have a meaning of their own:
namespace EncoderStatus {
enum : int32_t {
    ok = 0,
    /// The session setting is one this encoder does not have; the caller ignores it.
    propertyNotSupported = -12900,
    /// The session cannot go on: its worker stopped or the encoder is in a state it cannot leave.
    invalidSession = -12903,
};
}  // namespace EncoderStatus

/// What a session reports for one picture.
struct CompressionOutput {
    /// The picture's presentation time as it was given to `encodeFrame`: which picture this is.
    MediaTime presentationTime = MediaTime::invalid();
    int32_t status = EncoderStatus::ok;
    /// Absent when the encoder produced nothing for the picture.
    std::optional<EncodedSample> sample;
    /// The encoder dropped the picture (no sample).
    bool frameDropped = false;
};
using CompressionOutputListener = std::function<void(const CompressionOutput&)>;

/// Settings a session is given after it was made, in the order FrameEncoder sets them.
enum class SessionProperty {
    realTime,                  // bool: no look-ahead, output as soon as possible
    allowFrameReordering,      // bool
    expectedFrameRate,         // double, frames per second
    maxKeyFrameInterval,       // int64
    allowTemporalCompression,  // bool
    averageBitRate,            // int64, bits per second
    profileLevel,              // string: "main" (HEVC), "high" (H.264), automatic level
    fieldCount,                // int64: 2 for interlaced pictures
    fieldDetail,               // string: "topFirst" or "bottomFirst"
    colorPrimaries,            // string, FFmpeg's name ("bt709", "smpte170m", "bt2020")
    transferFunction,          // string, FFmpeg's name ("bt709", "bt2020-10")
    yCbCrMatrix,               // string, FFmpeg's name ("bt709", "smpte170m", "bt2020nc")
};
std::string_view toString(SessionProperty property);
using SessionPropertyValue = std::variant<bool, int64_t, double, std::string>;

class CompressionSession {
public:
    using Outputs = Signal<const CompressionOutput&>;

    /// Invalidates the session.
    virtual ~CompressionSession() = default;

    /// Connects a listener to the reports of every picture taken, called from the session's
    /// thread in the order pictures came, one call at a time. A report of a worker that outlives
    /// the session (see `invalidate`) still reaches a listener that is still connected.
    [[nodiscard]] Connection connectOutput(CompressionOutputListener listener) {
        return outputs_->connect(std::move(listener));
    }

    /// Returns 0 when taken, `propertyNotSupported`, or another failure status.
    virtual int32_t setProperty(SessionProperty key, const SessionPropertyValue& value) = 0;
    /// Makes the session ready to take pictures; a failure leaves it unusable.
    virtual int32_t prepareToEncodeFrames() = 0;
    /// Queues one picture and returns at once. On success the picture is reported exactly once
    /// later, tagged with `presentationTime`, unless the session is invalidated first; on a
    /// non-zero return it is never reported.
    virtual int32_t encodeFrame(PixelBufferRef picture, MediaTime presentationTime, MediaTime duration) = 0;
    /// Returns once every picture queued so far has been reported (its listeners have returned).
    /// The session stays usable.
    virtual void completeFrames() = 0;
    /// Stops the session: pictures not yet begun are dropped without a report; one already
    /// being compressed may still report. Does not wait for it, so a stuck encoder cannot hold
    /// the caller. Later `encodeFrame` calls fail with `invalidSession`.
    virtual void invalidate() = 0;
    /// Whether the pictures are compressed by a hardware encoder.
    virtual bool usesHardwareEncoder() const = 0;

protected:
    /// Where the session reports; shared, so that a worker left running past the session's end
    /// can still report through it.
    const std::shared_ptr<Outputs>& outputs() const { return outputs_; }

private:
    std::shared_ptr<Outputs> outputs_ = std::make_shared<Outputs>();
};

class CompressionBackend {
public:
    virtual ~CompressionBackend() = default;
    /// A new session for pictures of `format`, compressed as `codec`; null with a non-zero
    /// `status` when none can be made.
    virtual std::unique_ptr<CompressionSession> makeSession(const CaptureFormat& format, RecordingCodec codec,
                                                            int32_t& status) = 0;
};

}  // namespace velmorant
