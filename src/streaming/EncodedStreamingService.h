#pragma once
// The streaming service with real encoders: every Program tick is copied onto the service's
// queue, where Program's picture is encoded at the preset's rate and its sound to AAC; the
// encoded packets pass a keyframe gate and a backlog budget on their way to the current link.
// Link reports set the stream's state and schedule reconnections with growing delays; the
// health figures are worked out about once a second inside the ticks.
//
// The kinds (RTMP, YouTube, SRT) differ only in the link factory they pass in.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/HostTime.h"
#include "base/SerialQueue.h"
#include "program/ProgramTickBacklog.h"
#include "streaming/StreamLink.h"
#include "streaming/StreamingService.h"

namespace velmorant {

/// What an encoding service can be given in place of the real clocks and encoder backend.
struct StreamingServiceDependencies {
    /// Times delays, health windows and stalls; null: the host clock.
    HostClock* clock = nullptr;
    /// The date a stream goes live; null: the system clock.
    std::function<Date()> date;
    /// Handed to the video encoder (tests give a simulated backend).
    StreamVideoEncoder::Dependencies video;
};

class EncodedStreamingService : public StreamingService,
                                public std::enable_shared_from_this<EncodedStreamingService> {
public:
    static constexpr const char* queueLabel = "com.torvanel.Velmorant.stream";
    /// Ticks that may wait on the queue with their picture (a fifth of a second at 59.94): the
    /// encoder shares the cores with the recordings, and a busy machine holds it up in bursts.
    static constexpr int maximumWaitingPictures = 12;
    /// The audio decoder configuration a connection test announces: AAC-LC, 48 kHz, stereo.
    static constexpr uint8_t testAudioConfig[2] = {0x11, 0x90};

    using LinkFactory = std::function<std::unique_ptr<StreamLink>(StreamLinkSetup)>;

    using Dependencies = StreamingServiceDependencies;

    static std::shared_ptr<EncodedStreamingService> create(StreamDestinationKind kind, LinkFactory linkFactory,
                                                           Dependencies dependencies = {});
    ~EncodedStreamingService() override;

    StreamDestinationKind kind() const { return kind_; }

    StreamState state() const override;
    StreamHealth health() const override;
    std::optional<StreamPreset> activePreset() const override;
    Connection connectStateChange(StateListener listener) override { return stateSignal_.connect(std::move(listener)); }

    void start(StreamPreset preset, std::string streamKey, std::optional<CaptureFormat> sourceFormat) override;
    void stop() override;
    void reconnect() override;
    void testConnection(StreamPreset preset, std::string streamKey, TestCompletion completion) override;
    void shutdown() override;

    /// On the Program clock's queue: copies the tick and queues it; never waits.
    void didTick(ProgramClock& clock, const ProgramTick& tick) override;

    /// How long bytes may wait without any leaving before the connection counts as lost.
    void setStallTimeout(double seconds);
    void setMaxReconnectAttempts(int64_t attempts);

    /// The wait before reconnect attempt n (from 1): 1, 2, 4, 8, then 16 seconds.
    static double reconnectDelay(int64_t attempt);
    /// Bytes of backlog the link may hold before pictures are dropped: 1.5 s of video.
    static double backlogBudget(const std::optional<StreamPreset>& preset);

    /// Waits until everything queued so far has run (tests).
    void drain() { queue_.drain(); }
    const SerialQueue& queue() const { return queue_; }

protected:
    EncodedStreamingService(StreamDestinationKind kind, LinkFactory linkFactory, Dependencies dependencies);

private:
    struct FirstTick {
        double seconds = 0;
        int64_t sample = 0;
    };

    void doStart(StreamPreset preset, std::string streamKey);
    void doStop();
    void setState(const StreamState& state);
    void openConnection();
    void dropLink();
    /// Hands a link to `releaseQueue_` to be destroyed there.
    void release(std::shared_ptr<StreamLink> link);
    void dropEncoders();
    void linkChanged(uint64_t generation, const StreamLinkState& report);
    void encoderTrouble(const std::string& message, bool fatal);
    void scheduleReconnect(const std::string& reason);
    /// `pictureLeftOut`: the tick carries only its sound; its pictures count as dropped.
    void handle(const ProgramTick& tick, bool pictureLeftOut);
    void handleVideo(const EncodedVideoPacket& packet);
    void handleAudio(const EncodedAudioPacket& packet);
    void forceKeyframe();
    void updateHealth();
    bool connectionHasStalled(uint64_t sent, int64_t pending, int64_t now);
    template <class F> void mutateHealth(F&& change);

    const StreamDestinationKind kind_;
    const LinkFactory makeLink_;
    HostClock& clock_;
    const std::function<Date()> date_;
    const StreamVideoEncoder::Dependencies videoDependencies_;

    // Everything below is the queue's alone, except where a lock is named.
    std::unique_ptr<StreamLink> link_;
    uint64_t linkGeneration_ = 0;
    std::shared_ptr<StreamVideoEncoder> videoEncoder_;  // written under stateLock_
    std::shared_ptr<StreamAudioEncoder> audioEncoder_;  // written under stateLock_
    std::optional<StreamPreset> preset_;
    std::string streamKey_;
    std::optional<FirstTick> firstTick_;
    std::optional<ProgramFrame> lastPicture_;
    int64_t streamFramesEncoded_ = 0;
    bool waitingForKeyframe_ = true;
    // The current link's ready report has been handled here. A link turns ready on its own
    // thread before its report reaches this queue; sending in between would start the stream
    // on a keyframe that the report's keyframe wait then cuts short.
    bool linkReady_ = false;
    int64_t framesSent_ = 0;
    int64_t reconnectAttempt_ = 0;
    int64_t consecutiveRefusals_ = 0;
    /// Tags each delayed reconnect, so that one scheduled before a stop, a reconnect on request
    /// or a later failure finds itself outdated.
    uint64_t reconnectTicket_ = 0;
    int64_t bytesWindowStart_;
    uint64_t bytesWindowBase_ = 0;
    int64_t framesWindow_ = 0;
    int64_t audioWindow_ = 0;
    SRTStatistics srtWindowBase_;
    int64_t droppedNetwork_ = 0;
    /// Pictures left out while the queue was behind the clock.
    int64_t droppedBehind_ = 0;
    std::optional<Date> liveSince_;
    bool stopping_ = false;
    uint64_t progressBytes_ = 0;
    std::optional<int64_t> stalledSince_;
    double stallTimeout_ = 8.0;
    int64_t maxReconnectAttempts_ = std::numeric_limits<int64_t>::max();

    struct TestLink {
        std::shared_ptr<StreamLink> link;
        Connection report;
    };
    std::map<uint64_t, TestLink> testLinks_;
    uint64_t nextTestLink_ = 0;

    mutable std::mutex stateLock_;
    StreamState state_;
    StreamHealth health_;
    std::optional<StreamPreset> activePreset_;

    Signal<const StreamState&> stateSignal_;
    // The listeners of the current link and encoders; they only queue onto `queue_`.
    Connection linkReport_;
    Connection videoPackets_;
    Connection videoTrouble_;
    Connection audioPackets_;
    /// Ticks with their picture handed to the queue and not yet handled; any thread.
    ProgramTickBacklog backlog_{maximumWaitingPictures};
    bool shutDown_ = false;  // the caller of shutdown() only
    std::mutex shutdownLock_;
    // Links let go of are destroyed here: tearing one down may wait on its network queue, which
    // the service's queue never does. Declared before `queue_`, so destroyed after it.
    SerialQueue releaseQueue_;
    // Declared last, so destroyed first.
    SerialQueue queue_;
};

}  // namespace velmorant
