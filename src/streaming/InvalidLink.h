#pragma once
// The link of a destination that could not be set up: opening it reports `failed` with its
// text, from a thread of its own, and it refuses every packet.
#include <memory>
#include <string>

#include "base/SerialQueue.h"
#include "streaming/StreamLink.h"

namespace velmorant {

class InvalidLink final : public StreamLink {
public:
    static constexpr const char* queueLabel = "com.torvanel.Velmorant.stream.invalid";

    static std::unique_ptr<InvalidLink> create(std::string message);
    /// Waits for a report still on its way.
    ~InvalidLink() override;

    Connection connectStateChange(StateListener listener) override { return stateChanged_.connect(std::move(listener)); }
    bool isReady() const override { return false; }
    int64_t pendingBytes() const override { return 0; }
    uint64_t bytesSent() const override { return 0; }
    std::optional<SRTStatistics> srtStatistics() const override { return std::nullopt; }

    void open() override;
    void close() override {}
    void didBecomeReady() override {}
    bool prepareVideo(const EncodedVideoPacket&) override { return false; }
    void sendVideo(const EncodedVideoPacket&) override {}
    void sendAudio(const EncodedAudioPacket&) override {}

    const std::string& message() const { return message_; }

private:
    explicit InvalidLink(std::string message) : message_(std::move(message)) {}

    const std::string message_;
    Signal<StreamLinkState> stateChanged_;
    // Declared last, so destroyed first: a report on its way is delivered while the signal lives.
    SerialQueue queue_{queueLabel, SerialQueue::Priority::userInitiated};
};

}  // namespace velmorant
