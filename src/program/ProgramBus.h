#pragma once
// The single point through which every picture and sound packet reaches Program. Every source
// submits all the time; the bus keeps each source's latest picture, passes on only what the
// source on Program submits, switches with a cut, fade or dissolve, draws the overlays on every
// picture it publishes, writes it into its output store and hands it to its listeners.
//
// The bus has no thread: every operation runs on its caller's thread under one short lock that
// is never held while rendering, drawing overlays, writing the store or calling listeners, so
// two threads may publish at the same time. Listeners are called on the thread that published
// or switched.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/Connection.h"
#include "base/HostTime.h"
#include "base/InterfaceSignal.h"
#include "capture/CaptureAudioPacket.h"
#include "capture/DisplayFrame.h"
#include "program/ProgramCompositor.h"
#include "program/ProgramFrame.h"
#include "program/ProgramOutput.h"
#include "program/ProgramOverlays.h"
#include "program/ProgramSource.h"
#include "program/TransitionStyle.h"
#include "capture/VideoFrameStore.h"

namespace velmorant {

class ProgramBus {
public:
    /// Live on Program, no listeners, no pictures, no transition, default transition cut.
    /// Without a compositor fades and dissolves start no transition.
    explicit ProgramBus(std::shared_ptr<VideoFrameStore> outputStore,
                        std::shared_ptr<ProgramCompositor> compositor = nullptr,
                        HostClock& clock = HostClock::system());
    ProgramBus(const ProgramBus&) = delete;
    ProgramBus& operator=(const ProgramBus&) = delete;

    const std::shared_ptr<VideoFrameStore>& outputStore() const { return outputStore_; }
    bool hasCompositor() const { return compositor_ != nullptr; }

    /// Puts `source` on Program with `transition`, or the default transition when none is given.
    /// Writes the "Program: …" log line and tells the listeners.
    void switchTo(ProgramSource source, std::optional<TransitionStyle> transition = std::nullopt);
    /// A bus that carries one source of its own (the media preview's, a media input's) starts
    /// on it without a switch: no log line, no listener told, as what it shows is not Program.
    void startOn(ProgramSource source);
    /// A source's new picture, on Program or not.
    void submitFrame(const DisplayFrame& frame, ProgramSource from);
    /// A source's sound packet; only the source on Program is passed on.
    void submitAudio(const CaptureAudioPacket& audio, ProgramSource from);
    /// A source reports a break in its sound; passed on only for the source on Program.
    void markAudioDiscontinuity(ProgramSource from);
    /// Publishes the current source's latest picture again (an overlay change shows at once).
    void refresh();
    /// Advances a running transition and publishes its picture, which it also returns: the
    /// Program clock calls it once per tick and takes the picture from here instead of hearing
    /// it as a listener. Nothing when no transition runs or nothing was published.
    std::optional<ProgramFrame> pump();

    std::optional<ProgramFrame> lastFrame(ProgramSource from) const;
    /// Drops the picture kept from `from`, so that a stale one is not shown when it returns.
    void forgetLastFrame(ProgramSource from);
    /// The recorded frame number last published as a plain (not composited) picture from `from`.
    std::optional<int64_t> lastPublishedFrameIndex(ProgramSource from) const;
    /// Connects a listener, held until the connection ends; listeners (the clock among them)
    /// are called in the order connected.
    [[nodiscard]] Connection connect(std::shared_ptr<ProgramOutput> output);
    /// Connects the Program clock that takes this bus and marks the bus clocked. The clock
    /// hears everything a listener hears except the pictures of `pump`: it pulls those.
    [[nodiscard]] Connection connectClock(ProgramOutput& clock);
    /// Told the new source after every switch, after the listeners.
    [[nodiscard]] Connection connectSourceChange(std::function<void(ProgramSource)> listener);

    TransitionStyle defaultTransition() const;
    void setDefaultTransition(const TransitionStyle& style);
    ProgramSource current() const;
    bool isTransitioning() const;
    /// Host-clock seconds of the latest publication; 0 before the first.
    double lastPublish() const;

    // Wiring: set once before sources submit; read without the lock.
    void setOverlays(std::shared_ptr<ProgramOverlays> overlays) { overlays_ = std::move(overlays); }
    /// Set when a Program clock connects: from then on only `pump` renders transitions.
    void setClocked(bool clocked) { isClocked_.store(clocked); }
    bool isClocked() const { return isClocked_.load(); }

private:
    struct ActiveTransition {
        ProgramSource from;
        ProgramSource to;
        TransitionStyle style;  // fade or dissolve with positive seconds
        int64_t startHost;      // host nanoseconds of the switch
        double progress = 0;
        uint64_t generation;    // tells a later switch's transition from this one
    };
    enum class Audience { everyone, allButClock };
    static constexpr int clockTag = 1;  // the clock's connection among the outputs

    /// Notes the publication, then shows the picture. Returns the picture as shown (overlays drawn).
    ProgramFrame publish(const ProgramFrame& frame, Audience audience = Audience::everyone);
    /// Draws the overlays, writes the output store and tells the listeners.
    ProgramFrame show(const ProgramFrame& frame, Audience audience);
    /// Under `lock_`: the time of the latest publication and the number it showed.
    void notePublished(const ProgramFrame& frame, int64_t at);
    PixelBufferRef render(const std::optional<ProgramFrame>& from, const ProgramFrame& to,
                          const TransitionStyle& style, double progress);
    static ProgramFrame composited(const PixelBufferRef& buffer, const ProgramFrame& like, MediaTime hostTime);
    double progressAt(const ActiveTransition& t, int64_t host) const;

    const std::shared_ptr<VideoFrameStore> outputStore_;
    const std::shared_ptr<ProgramCompositor> compositor_;
    HostClock& clock_;
    std::mutex renderLock_;  // the compositor renders on one thread at a time

    mutable std::mutex lock_;
    ProgramSource current_ = ProgramSource::live;
    std::array<std::optional<ProgramFrame>, programSourceCount> lastFrames_;
    std::optional<ActiveTransition> transition_;
    uint64_t transitionGeneration_ = 0;
    TransitionStyle defaultTransition_ = TransitionStyle::cut();
    int64_t lastPublish_ = 0;
    std::array<std::optional<int64_t>, programSourceCount> lastPublishedIndex_;

    std::shared_ptr<ProgramOverlays> overlays_;
    std::atomic<bool> isClocked_{false};

    InterfaceSignal<ProgramOutput> outputs_;
    Signal<ProgramSource> sourceChanged_;
};

}  // namespace velmorant
