#pragma once
// A compression backend for tests: sessions hold every picture until the test reports it, with
// whatever status, sample or drop the test chooses, on the test's own thread.
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "recording/CompressionSession.h"

namespace velmorant::test {

/// One session's record; it outlives the session so that a test can still report pictures of
/// a session that was replaced.
struct FakeSessionState {
    struct Held {
        PixelBufferRef picture;
        MediaTime pts, duration;
    };

    /// The session's outputs; they outlive it, as a real session's worker may.
    std::shared_ptr<CompressionSession::Outputs> outputs;

    int32_t encodeStatus = EncoderStatus::ok;  // what encodeFrame returns
    bool hardware = false;
    std::vector<std::pair<SessionProperty, SessionPropertyValue>> properties;
    bool prepared = false;
    bool invalidated = false;
    int completeFramesCalls = 0;
    int encodeCalls = 0;
    std::deque<Held> held;

    static EncodedSample sampleFor(const Held& h) {
        EncodedSample s;
        s.data = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{0, 0, 0, 1});
        s.pts = h.pts;
        s.dts = h.pts;
        s.duration = h.duration;
        s.keyFrame = true;
        return s;
    }
    /// Reports the oldest held picture with `output`.
    void report(CompressionOutput output) {
        Held h = std::move(held.front());
        held.pop_front();
        output.presentationTime = h.pts;
        outputs->emit(output);
    }
    void succeedOldest() {
        CompressionOutput out;
        out.sample = sampleFor(held.front());
        report(std::move(out));
    }
    void failOldest(int32_t status) {
        CompressionOutput out;
        out.status = status;
        report(std::move(out));
    }
    void reportAll() {
        while (!held.empty()) succeedOldest();
    }
};

class FakeCompressionSession final : public CompressionSession {
public:
    FakeCompressionSession(std::shared_ptr<FakeSessionState> state, std::map<SessionProperty, int32_t> propertyStatus,
                           int32_t prepareStatus)
        : state_(std::move(state)), propertyStatus_(std::move(propertyStatus)), prepareStatus_(prepareStatus) {
        state_->outputs = outputs();
    }
    ~FakeCompressionSession() override { state_->invalidated = true; }

    int32_t setProperty(SessionProperty key, const SessionPropertyValue& value) override {
        state_->properties.emplace_back(key, value);
        auto it = propertyStatus_.find(key);
        return it == propertyStatus_.end() ? EncoderStatus::ok : it->second;
    }
    int32_t prepareToEncodeFrames() override {
        state_->prepared = prepareStatus_ == EncoderStatus::ok;
        return prepareStatus_;
    }
    int32_t encodeFrame(PixelBufferRef picture, MediaTime pts, MediaTime duration) override {
        ++state_->encodeCalls;
        if (state_->invalidated) return EncoderStatus::invalidSession;
        if (state_->encodeStatus != EncoderStatus::ok) return state_->encodeStatus;
        state_->held.push_back({std::move(picture), pts, duration});
        return EncoderStatus::ok;
    }
    void completeFrames() override {
        ++state_->completeFramesCalls;
        state_->reportAll();
    }
    void invalidate() override { state_->invalidated = true; }
    bool usesHardwareEncoder() const override { return state_->hardware; }

private:
    std::shared_ptr<FakeSessionState> state_;
    std::map<SessionProperty, int32_t> propertyStatus_;
    int32_t prepareStatus_;
};

class FakeCompressionBackend final : public CompressionBackend {
public:
    // How the next sessions are made.
    int32_t createStatus = EncoderStatus::ok;   // non-zero: makeSession fails with it
    int32_t prepareStatus = EncoderStatus::ok;
    int32_t encodeStatus = EncoderStatus::ok;
    bool hardware = false;
    std::map<SessionProperty, int32_t> propertyStatus;

    /// Every session made, oldest first.
    std::vector<std::shared_ptr<FakeSessionState>> sessions;
    int makeCalls = 0;

    std::unique_ptr<CompressionSession> makeSession(const CaptureFormat&, RecordingCodec, int32_t& status) override {
        ++makeCalls;
        status = createStatus;
        if (createStatus != EncoderStatus::ok) return nullptr;
        auto state = std::make_shared<FakeSessionState>();
        state->encodeStatus = encodeStatus;
        state->hardware = hardware;
        sessions.push_back(state);
        return std::make_unique<FakeCompressionSession>(state, propertyStatus, prepareStatus);
    }

    FakeSessionState& last() { return *sessions.back(); }
};

}  // namespace velmorant::test
