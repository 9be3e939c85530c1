#pragma once
// The TCP or TLS client transport of RTMP and RTMPS streams, on POSIX sockets and OpenSSL 3.
// TCP: no-delay, a 10-second connection time-out, keep-alive probes after 15 seconds idle.
// TLS: the system trust store, SNI and hostname verification, always on; tests add their own
// certificate authority through `Options`, never through the environment.
//
// One thread per transport (named after ".rtmp.transport") connects, reads and writes; every
// listener call and send completion runs on it, except the `connecting` report that `connect`
// makes on the caller's thread and the "not connected" completion of a send without a
// connection, made at once on the caller's thread.
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "streaming/StreamTransport.h"

namespace velmorant {

class NWStreamTransport final : public StreamTransport {
public:
    static constexpr const char* queueLabel = "com.torvanel.Velmorant.rtmp.transport";
    static constexpr int connectionTimeoutSeconds = 10;
    static constexpr int keepAliveIdleSeconds = 15;
    static constexpr size_t maximumReceiveSize = 65'536;

    struct Options {
        /// PEM files of certificate authorities trusted besides the system's.
        std::vector<std::filesystem::path> additionalTrustedCertificates;
    };

    explicit NWStreamTransport(Options options = {});
    ~NWStreamTransport() override;
    NWStreamTransport(const NWStreamTransport&) = delete;
    NWStreamTransport& operator=(const NWStreamTransport&) = delete;

    /// A factory making a new transport with these options for every attempt.
    static StreamTransportFactory factory(Options options = {});

    Connection connectReceive(ReceiveListener listener) override;
    Connection connectStateChange(StateListener listener) override;
    void connect(std::string host, int port, bool tls) override;
    /// Queues the bytes; they are written in order, and each completion runs once the whole
    /// buffer is written (a partial write never blocks anything but this transport's thread).
    void send(Bytes bytes, SendCompletion completion) override;
    void cancel() override;
    void shutdown() override;

    struct Core;

private:
    Options options_;
    std::shared_ptr<Core> core_;
    std::thread thread_;
    std::mutex threadMutex_;
};

}  // namespace velmorant
