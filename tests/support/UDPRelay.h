#pragma once
// A lossy, slow UDP link between two ends on 127.0.0.1 for tests and benchmarks of SRT: one
// end sends to the relay's port, the relay forwards to the other end's port and back again,
// dropping a set share of datagrams in each direction at random (fixed seed) and delaying each
// by a fixed time. The first address that sends to the relay's port is the near end. It keeps
// a tally of what each end offered (before the drops): datagrams, bytes, SRT data packets and
// SRT control packets by type, full acknowledgements apart from light ones.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include <netinet/in.h>

namespace velmorant::test {

/// A UDP port on 127.0.0.1 that nothing holds right now.
/// 127.0.0.1 at `port` (0: any port).
sockaddr_in loopbackAddress(int port);

int freeUDPPort();

/// Whether a socket of this machine is bound to the UDP port (IPv4 or IPv6), as the kernel
/// lists them: a peer process listening there has opened its port.
bool udpPortBound(int port);

class UDPRelay {
public:
    /// What one end offered the relay, dropped datagrams included.
    struct Tally {
        uint64_t datagrams = 0, bytes = 0, dataPackets = 0;
        /// Control packets by type (0 handshake … 8 peer error); `fullAcks` and `lightAcks`
        /// split the acknowledgements (type 2): a light one carries only the acknowledged number.
        uint64_t control[9] = {};
        uint64_t fullAcks = 0, lightAcks = 0;
    };

    struct Options {
        /// 0…1: the share of datagrams dropped, in each direction.
        double lossShare = 0;
        /// Added to every datagram's way, in each direction (a round trip takes twice this).
        int64_t delayMicroseconds = 10'000;
        uint32_t seed = 1;
    };

    /// Forwards to 127.0.0.1:`farPort`.
    UDPRelay(int farPort, Options options);
    ~UDPRelay();
    UDPRelay(const UDPRelay&) = delete;
    UDPRelay& operator=(const UDPRelay&) = delete;

    /// The port the near end sends to, or 0 when the relay could not start.
    int port() const { return port_; }
    uint64_t forwarded() const { return forwarded_.load(); }
    uint64_t dropped() const { return dropped_.load(); }
    /// What the near end (the first to send) and the far end have offered so far.
    Tally fromNear() const;
    Tally fromFar() const;

private:
    void run();
    void count(Tally& tally, const uint8_t* datagram, size_t size);

    Options options_;
    int near_ = -1;  // bound to port_, talks with the near end
    int far_ = -1;   // connected to the far end
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> forwarded_{0}, dropped_{0};
    mutable std::mutex tallyLock_;
    Tally tally_[2];  // [0] from the near end, [1] from the far end
    std::thread thread_;
};

}  // namespace velmorant::test
