#pragma once
// A stream link the test drives by hand: it reports the states the test gives it and holds the
// figures (ready, bytes waiting, bytes sent, SRT counters) the test sets; it keeps what it was
// given in a record that outlives it.
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "streaming/StreamLink.h"

namespace velmorant::test {

struct FakeLinkRecord {
    mutable std::mutex mutex;
    StreamLinkSetup setup;
    bool opened = false;
    bool closed = false;
    bool destroyed = false;
    bool ready = false;
    int64_t pending = 0;
    uint64_t sent = 0;
    std::optional<SRTStatistics> srt;
    int becameReady = 0;
    std::vector<EncodedVideoPacket> video;
    int audio = 0;
    // Guards `signal` alone, so that a listener may call the link while it is told.
    std::mutex signalMutex;
    Signal<StreamLinkState>* signal = nullptr;

    /// Reports `state` as the link would from its own thread; nothing once the link is gone.
    void report(const StreamLinkState& state) {
        std::lock_guard s(signalMutex);
        if (state.kind == StreamLinkState::Kind::ready) {
            std::lock_guard g(mutex);
            ready = true;
        }
        if (signal) signal->emit(state);
    }
    template <class F> auto with(F&& f) {
        std::lock_guard g(mutex);
        return f(*this);
    }
};

class FakeStreamLink final : public StreamLink {
public:
    explicit FakeStreamLink(std::shared_ptr<FakeLinkRecord> record) : record_(std::move(record)) {
        std::lock_guard s(record_->signalMutex);
        record_->signal = &signal_;
    }
    ~FakeStreamLink() override {
        {
            std::lock_guard s(record_->signalMutex);
            record_->signal = nullptr;
        }
        record_->with([](FakeLinkRecord& r) { r.destroyed = true; });
    }
    Connection connectStateChange(StateListener listener) override { return signal_.connect(std::move(listener)); }
    bool isReady() const override { return record_->with([](FakeLinkRecord& r) { return r.ready && !r.closed; }); }
    int64_t pendingBytes() const override { return record_->with([](FakeLinkRecord& r) { return r.pending; }); }
    uint64_t bytesSent() const override { return record_->with([](FakeLinkRecord& r) { return r.sent; }); }
    std::optional<SRTStatistics> srtStatistics() const override { return record_->with([](FakeLinkRecord& r) { return r.srt; }); }
    void open() override { record_->with([](FakeLinkRecord& r) { r.opened = true; }); }
    void close() override { record_->with([](FakeLinkRecord& r) { r.closed = true; }); }
    void didBecomeReady() override { record_->with([](FakeLinkRecord& r) { r.becameReady += 1; }); }
    bool prepareVideo(const EncodedVideoPacket&) override { return true; }
    void sendVideo(const EncodedVideoPacket& packet) override {
        record_->with([&](FakeLinkRecord& r) { r.video.push_back(packet); });
    }
    void sendAudio(const EncodedAudioPacket&) override { record_->with([](FakeLinkRecord& r) { r.audio += 1; }); }

private:
    std::shared_ptr<FakeLinkRecord> record_;
    Signal<StreamLinkState> signal_;
};

}  // namespace velmorant::test
