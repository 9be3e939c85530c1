#pragma once
// The operator's overlays, drawn over every picture the Program bus publishes: numbered
// channels, each with a layer (a still, a title or a playing video) and an opacity that ramps
// between values over time. Visible layers are composited in channel order (higher numbers on
// top) over the Program picture with premultiplied source-over on the CPU, into a new BGRA
// picture from a pool; a picture with nothing visible passes through untouched.
//
// Layers and fades are set on the main thread; `apply` runs on whichever thread publishes,
// possibly two at once: it reads the channels under a short lock and draws under a separate
// draw lock, so concurrent calls draw one after the other.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/HostTime.h"
#include "base/PixelBuffer.h"
#include "base/SerialQueue.h"
#include "program/AspectFit.h"
#include "program/CpuProgramCompositor.h"
#include "program/OverlayVideo.h"
#include "program/ProgramOverlays.h"
#include "program/TitleContent.h"
#include "program/TitleRenderer.h"

namespace velmorant {

class CpuProgramOverlays final : public ProgramOverlays, public std::enable_shared_from_this<CpuProgramOverlays> {
public:
    /// A still: a BGRA picture with premultiplied alpha.
    struct ImageLayer {
        PixelBufferRef image;
    };
    using Layer = std::variant<ImageLayer, TitleContent, std::shared_ptr<OverlayVideo>>;

    struct Channel {
        std::optional<Layer> layer;
        double from = 0, to = 0;
        double start = 0;     // host seconds
        double duration = 0;  // seconds
        /// `to` when not ramping, else the linear ramp from `from` at `start` to `to`.
        double opacity(double t) const;
        bool isOn() const { return to > 0; }
        bool isAnimating(double t) const { return duration > 0 && t - start < duration; }
    };

    /// `titles` draws title layers (none: titles show nothing). Time is read from `clock`;
    /// the deferred pause of a faded-out video runs on a timer queue timed by it.
    static std::shared_ptr<CpuProgramOverlays> make(std::shared_ptr<const TitleRenderer> titles,
                                                    HostClock& clock = HostClock::system());
    ~CpuProgramOverlays() override;

    /// Sets a channel's layer (its opacity unchanged). An old video layer is stopped; a new
    /// video layer on a channel that is on is shown at once.
    void setLayer(int number, std::optional<Layer> layer);
    /// Ramps the channel from its current opacity to `target` over |target − current| ×
    /// max(seconds, 0): a full fade takes `seconds`, reversing half way half as long, a fade
    /// of 0 or less switches at once. A video layer is shown when `target` > 0, and paused
    /// max(seconds, 0) + 0.05 s later otherwise, unless its channel is on again by then.
    void animate(int number, double target, double seconds);
    bool isOn(int number) const;
    /// Numbers of the channels that are on.
    std::set<int> onAir() const;
    bool isAnimating() const;
    /// Stops every video layer's device; channels and layers stay.
    void stopAll();
    std::optional<Channel> channel(int number) const;

    ProgramFrame apply(const ProgramFrame& frame) override;

    /// Waits until deferred work that is due on the clock has run (tests drive the clock).
    void drainDeferredWork();

    // Cache sizes, for tests.
    size_t cachedTitleCount() const;
    size_t poolCount() const;

private:
    CpuProgramOverlays(std::shared_ptr<const TitleRenderer> titles, HostClock& clock);
    double now() const { return HostTime::toSeconds(clock_.now()); }
    PixelBufferRef picture(const Layer& layer, int width, int height);
    PixelBufferRef fitted(const PixelBufferRef& image, int width, int height);
    PixelBufferRef buffer(int width, int height);

    struct TitleKey {
        TitleContent title;
        int width, height;
        bool operator==(const TitleKey&) const = default;
    };
    struct TitleKeyHash {
        size_t operator()(const TitleKey& key) const noexcept;
    };

    std::shared_ptr<const TitleRenderer> titles_;
    HostClock& clock_;
    SerialQueue timerQueue_;

    mutable std::mutex lock_;  // guards channels_
    std::map<int, Channel> channels_;

    std::mutex drawLock_;  // held while drawing; guards everything below
    std::unique_ptr<CpuProgramCompositor> converter_;
    bool converterMade_ = false;
    AspectFitScaler fitter_;
    std::map<std::pair<int, int>, std::shared_ptr<PixelBufferPool>> pools_;
    // Drawn titles, keyed by the whole content and size (never by a hash alone, which could
    // put another title on air).
    std::unordered_map<TitleKey, PixelBufferRef, TitleKeyHash> titleCache_;
    // Fitted stills and video pictures, and video pictures converted to BGRA, keyed by the
    // very source picture. Held weakly: a recycled buffer comes back as a new reference, so an
    // old entry can never match it, and cached entries never hold a player's buffers.
    struct Derived {
        std::weak_ptr<PixelBuffer> source;
        int width, height;
        PixelBufferRef picture;
    };
    PixelBufferRef cached(const std::vector<Derived>& cache, const PixelBufferRef& source, int width, int height) const;
    static void remember(std::vector<Derived>& cache, const PixelBufferRef& source, int width, int height,
                         PixelBufferRef picture);
    std::vector<Derived> fittedCache_;
    std::vector<Derived> convertedCache_;
    PictureConverter videoConverter_;
};

}  // namespace velmorant
