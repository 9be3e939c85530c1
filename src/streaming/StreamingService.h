#pragma once
// One live stream fed by the Program clock: the interface every service kind offers (the
// encoding services and the simulated one).
#include <functional>
#include <optional>
#include <string>

#include "base/Connection.h"
#include "capture/CaptureFormat.h"
#include "program/ProgramClockOutput.h"
#include "streaming/RTMPError.h"
#include "streaming/StreamHealth.h"
#include "streaming/StreamPreset.h"
#include "streaming/StreamState.h"

namespace velmorant {

/// The outcome of a connection test: none when the destination accepted, else the failure.
using StreamTestResult = std::optional<RTMPError>;

class StreamingService : public ProgramClockOutput {
public:
    using StateListener = std::function<void(const StreamState&)>;
    using TestCompletion = std::function<void(const StreamTestResult&)>;

    ~StreamingService() override = default;

    /// Copies; callable from any thread.
    virtual StreamState state() const = 0;
    virtual StreamHealth health() const = 0;
    /// The preset of the last accepted start, or none; callable from any thread.
    virtual std::optional<StreamPreset> activePreset() const = 0;
    /// Every state the service enters, also one equal to the last.
    [[nodiscard]] virtual Connection connectStateChange(StateListener listener) = 0;

    /// Begins streaming; ignored while live, connecting, reconnecting or waiting. Returns at once.
    /// `sourceFormat` is not consulted: the encoders work at the preset's size and rate.
    virtual void start(StreamPreset preset, std::string streamKey, std::optional<CaptureFormat> sourceFormat) = 0;
    /// Ends streaming; returns at once and never waits on the network.
    virtual void stop() = 0;
    /// Drops the connection and opens a new one now.
    virtual void reconnect() = 0;
    /// Checks that the destination accepts the preset and key without streaming; the
    /// completion runs later on another thread.
    virtual void testConnection(StreamPreset preset, std::string streamKey, TestCompletion completion) = 0;
    /// Ends all work; idempotent, not from the service's own queue.
    virtual void shutdown() = 0;
};

}  // namespace velmorant
