// A publishing connection against a server whose every byte is the input: the handshake (S0,
// S1, S2), protocol control messages and command answers, in reads of any size.
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "FuzzTarget.h"
#include "streaming/RTMPConnection.h"
#include "streaming/StreamTransport.h"

using namespace velmorant;

namespace {

/// Plays the input as the server once the connection has connected; sends complete at once.
class InputTransport final : public StreamTransport {
public:
    InputTransport(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    Connection connectReceive(ReceiveListener listener) override { return received_.connect(std::move(listener)); }
    Connection connectStateChange(StateListener listener) override { return states_.connect(std::move(listener)); }
    void connect(std::string, int, bool) override {
        states_.emit(StreamTransportState::ready());
        if (size_ > 0) {
            const size_t piece = size_t(data_[0]) * 29 + 1;
            for (size_t at = 1; at < size_; at += piece) received_.emit(ByteView(data_ + at, std::min(piece, size_ - at)));
        }
        std::lock_guard lock(mutex_);
        played_ = true;
        changed_.notify_all();
    }
    void send(Bytes, SendCompletion completion) override {
        if (completion) completion(std::nullopt);
    }
    void cancel() override { states_.emit(StreamTransportState::cancelled()); }
    void shutdown() override {
        received_.disconnectAll();
        states_.disconnectAll();
    }
    void waitUntilPlayed() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return played_; });
    }

private:
    const uint8_t* data_;
    size_t size_;
    Signal<ByteView> received_;
    Signal<StreamTransportState> states_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool played_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto transport = std::make_shared<InputTransport>(data, size);
    auto connection = std::make_shared<RTMPConnection>(transport);
    connection->connect("rtmp://127.0.0.1/live", "key");
    transport->waitUntilPlayed();
    // Media after whatever state the server left the connection in.
    connection->sendVideo(Bytes(64, 0x17), 40);
    connection->close();
    // Runs after everything queued before it: every byte has been handled.
    connection->shutdown();
    connection->state().description();
    return 0;
}
