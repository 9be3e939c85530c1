#pragma once
// Measures how fast the network delivers one URL: downloads it for at most a given time and
// reports the rate in bits per second, or nothing when the measurement is not trustworthy.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "base/HostTime.h"

namespace velmorant {

class ThroughputProbe {
public:
    using Completion = std::function<void(std::optional<double> bitsPerSecond)>;

    /// What the probe has seen of its download, and the rate that follows from it.
    struct Measurement {
        struct Sample {
            /// Arrival of a chunk, host seconds.
            double time = 0;
            /// Bytes received up to and including that chunk.
            int64_t bytes = 0;
        };
        int64_t bytes = 0;
        /// Host seconds at which the first data arrived.
        std::optional<double> firstByte;
        std::vector<Sample> samples;
        /// The download ended without an error.
        bool complete = false;
        /// The server answered outside 200 ... 299, or the download failed before any byte.
        bool failed = false;

        /// Sets `failed` for a status outside 200 ... 299; answers whether the body is wanted.
        bool didReceiveResponse(long status);
        void didReceive(int64_t count, double now);
        void didComplete(bool withError);
        /// Bits per second at host time `now`: nothing when failed, below 16,384 bytes or
        /// without data; for a complete download the whole receiving time counts, otherwise
        /// only its second half. Times below 0.05 s count as 0.05 s.
        std::optional<double> rate(double now) const;
    };

    /// Starts downloading `url` at once (time-out 5 + `seconds`). `completion` is called once
    /// with the result, on the probe's download or timer thread, when the download ends or
    /// after `seconds`, whichever comes first. It must not destroy the probe.
    ThroughputProbe(std::string url, double seconds, Completion completion,
                    HostClock& clock = HostClock::system());
    /// Cancels the probe and waits for its threads.
    ~ThroughputProbe();
    ThroughputProbe(const ThroughputProbe&) = delete;
    ThroughputProbe& operator=(const ThroughputProbe&) = delete;

    /// Ends the probe without a result: the completion is released and never called.
    void cancel();

private:
    void download(std::string url, double seconds);
    void runTimer(int64_t deadline);
    void finish();
    double now() const { return HostTime::toSeconds(clock_.now()); }

    HostClock& clock_;
    std::mutex lock_;
    Measurement measurement_;
    Completion completion_;
    /// Stops the download; absent once the probe has finished.
    std::optional<std::stop_source> session_;

    std::mutex timerMutex_;
    std::condition_variable timerWake_;
    bool timerStopped_ = false;

    std::thread downloader_;
    std::thread timer_;
};

}  // namespace velmorant
