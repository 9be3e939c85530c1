#pragma once
// The return of the delayed Program to live: by catching up (the delay plays faster until it
// reaches live, then Program cuts to the input at a quiet moment), or armed for the end of the
// media on Program; either ends with Program on the live input and the delay switched off, and
// either can be given up, the delay then staying where it got to. The return under way is kept
// in the model (`ReturnToLiveState`), which the views read; the steering that brings a catch-up
// to live is the delay channel's, whose finishing and arrival the return hears.
//
// Main thread only. It hears the channel's signals on the main thread until it goes or shuts
// down.
#include <memory>

#include "base/Connection.h"

namespace velmorant {

class DelayChannelService;
class ProgramBus;
class ReturnToLiveHost;
struct TransitionStyle;

class ReturnToLive {
public:
    struct Environment {
        /// The delay channel whose current engine returns; outlives the return.
        DelayChannelService* channel = nullptr;
        std::shared_ptr<ProgramBus> programBus;
        /// Read and told; let go at shutdown.
        std::shared_ptr<ReturnToLiveHost> host;
    };

    explicit ReturnToLive(Environment environment);
    /// Calls `shutdown`.
    ~ReturnToLive();
    ReturnToLive(const ReturnToLive&) = delete;
    ReturnToLive& operator=(const ReturnToLive&) = delete;

    /// Begins a catch-up at `speedPercent` faster (10: 110 %): only with the delay on air, on
    /// the Program bus and the show's format known.
    void start(double speedPercent);
    /// Arms a return for the end of the media on Program: only with the delay setting on, an
    /// engine and the show's format known.
    void armAfterMedia();
    /// Stops the return under way; a catch-up keeps the delay it reached (whole seconds).
    void cancel();
    /// Takes Program to the live input with `transition` and switches the delay off.
    void finish(const TransitionStyle& transition);

    /// Stops hearing the channel and lets the host go; later calls do nothing. Idempotent.
    void shutdown();

private:
    Environment environment_;
    // Declared last: the channel's listeners end before anything they reach.
    ConnectionBag connections_;
};

}  // namespace velmorant
