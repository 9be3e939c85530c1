#include "program/CpuProgramOverlays.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Hash.h"
#include "program/OverlayBlend.h"

namespace velmorant {

namespace {
// Opacities at or below this are not drawn; at or above `opaque` the layer is drawn as it is.
constexpr double invisible = 0.001;
constexpr double opaque = 0.999;
// Kept at most: drawn titles (then the cache starts over), output sizes, derived pictures.
constexpr size_t maxTitles = 17;
constexpr size_t maxOverlayPools = 5;
constexpr size_t maxDerived = 8;
// A faded-out video pauses this long after its fade ends, unless it is back on by then.
constexpr double hideDelay = 0.05;

bool isBgra(const PixelBuffer& b) { return b.format() == PixelFormat::bgra; }
}  // namespace

double CpuProgramOverlays::Channel::opacity(double t) const {
    if (duration <= 0) return to;
    const double c = std::clamp((t - start) / duration, 0.0, 1.0);
    return from + (to - from) * c;
}

size_t CpuProgramOverlays::TitleKeyHash::operator()(const TitleKey& key) const noexcept {
    size_t seed = std::hash<TitleContent>()(key.title);
    hashCombine(seed, std::hash<int>()(key.width));
    hashCombine(seed, std::hash<int>()(key.height));
    return seed;
}

CpuProgramOverlays::CpuProgramOverlays(std::shared_ptr<const TitleRenderer> titles, HostClock& clock)
    : titles_(std::move(titles)),
      clock_(clock),
      timerQueue_("com.torvanel.Velmorant.overlays", SerialQueue::Priority::utility, clock) {}

std::shared_ptr<CpuProgramOverlays> CpuProgramOverlays::make(std::shared_ptr<const TitleRenderer> titles,
                                                             HostClock& clock) {
    return std::shared_ptr<CpuProgramOverlays>(new CpuProgramOverlays(std::move(titles), clock));
}

CpuProgramOverlays::~CpuProgramOverlays() = default;

void CpuProgramOverlays::setLayer(int number, std::optional<Layer> layer) {
    std::optional<Layer> old;
    bool on;
    {
        std::lock_guard g(lock_);
        auto& channel = channels_[number];
        old = std::move(channel.layer);
        channel.layer = layer;
        on = channel.isOn();
    }
    if (old)
        if (auto video = std::get_if<std::shared_ptr<OverlayVideo>>(&*old)) (*video)->stop();
    if (layer && on)
        if (auto video = std::get_if<std::shared_ptr<OverlayVideo>>(&*layer)) (*video)->show();
}

void CpuProgramOverlays::animate(int number, double target, double seconds) {
    const double t = now();
    std::shared_ptr<OverlayVideo> video;
    {
        std::lock_guard g(lock_);
        auto& channel = channels_[number];
        const double current = channel.opacity(t);
        channel.from = current;
        channel.to = target;
        channel.start = t;
        channel.duration = std::abs(target - current) * std::max(seconds, 0.0);
        if (channel.layer)
            if (auto v = std::get_if<std::shared_ptr<OverlayVideo>>(&*channel.layer)) video = *v;
    }
    if (!video) return;
    if (target > 0) {
        video->show();
        return;
    }
    std::weak_ptr<CpuProgramOverlays> weak = weak_from_this();
    const double delay = std::max(seconds, 0.0) + hideDelay;
    timerQueue_.asyncAfter(HostTime::fromSeconds(delay), [weak, number, video] {
        auto self = weak.lock();
        if (!self || self->isOn(number)) return;  // turned on again meanwhile: keep playing
        video->hide();
    });
}

bool CpuProgramOverlays::isOn(int number) const {
    std::lock_guard g(lock_);
    auto it = channels_.find(number);
    return it != channels_.end() && it->second.isOn();
}

std::set<int> CpuProgramOverlays::onAir() const {
    std::lock_guard g(lock_);
    std::set<int> numbers;
    for (const auto& [number, channel] : channels_)
        if (channel.isOn()) numbers.insert(number);
    return numbers;
}

bool CpuProgramOverlays::isAnimating() const {
    const double t = now();
    std::lock_guard g(lock_);
    return std::any_of(channels_.begin(), channels_.end(), [&](const auto& c) { return c.second.isAnimating(t); });
}

std::optional<CpuProgramOverlays::Channel> CpuProgramOverlays::channel(int number) const {
    std::lock_guard g(lock_);
    auto it = channels_.find(number);
    if (it == channels_.end()) return std::nullopt;
    return it->second;
}

void CpuProgramOverlays::stopAll() {
    std::vector<std::shared_ptr<OverlayVideo>> videos;
    {
        std::lock_guard g(lock_);
        for (const auto& [number, channel] : channels_)
            if (channel.layer)
                if (auto v = std::get_if<std::shared_ptr<OverlayVideo>>(&*channel.layer)) videos.push_back(*v);
    }
    for (auto& video : videos) video->stop();
}

ProgramFrame CpuProgramOverlays::apply(const ProgramFrame& frame) {
    const double t = now();
    std::vector<std::pair<Layer, double>> visible;
    {
        std::lock_guard g(lock_);
        for (const auto& [number, channel] : channels_) {  // ascending numbers: higher on top
            if (!channel.layer) continue;
            const double opacity = channel.opacity(t);
            if (opacity > invisible) visible.emplace_back(*channel.layer, opacity);
        }
    }
    if (visible.empty()) return frame;

    std::lock_guard draw(drawLock_);
    const int W = int(frame.format.width), H = int(frame.format.height);
    if (W < 1 || H < 1 || !frame.pixelBuffer) return frame;

    // The Program picture as BGRA; without a conversion it is left without overlays.
    PixelBufferRef base = frame.pixelBuffer;
    if (!isBgra(*base)) {
        if (!converterMade_) {
            converter_ = std::make_unique<CpuProgramCompositor>();
            converterMade_ = true;
        }
        base = converter_ ? converter_->render(std::nullopt, frame, TransitionStyle::dissolve(0), 1.0) : nullptr;
        if (!base) return frame;
    }
    // A buffer whose size disagrees with its format record is fitted to the record's size.
    if (base->width() != W || base->height() != H) base = fitter_.fit(base, W, H, AspectFitScaler::opaqueBlack);
    if (!base) return frame;

    auto output = buffer(W, H);
    if (!output) return frame;
    output->copyFrom(*base);
    for (const auto& [layer, opacity] : visible) {
        auto picture = this->picture(layer, W, H);
        if (!picture) continue;
        blendOver(*picture, *output, opacity >= opaque ? 1.0 : opacity);
    }

    ProgramFrame result = frame;
    result.pixelBuffer = std::move(output);
    result.format.pixelFormat = CapturePixelFormat::bgra8;
    result.isComposited = true;
    result.presentedAt.reset();
    return result;
}

PixelBufferRef CpuProgramOverlays::picture(const Layer& layer, int width, int height) {
    if (auto image = std::get_if<ImageLayer>(&layer)) return fitted(image->image, width, height);
    if (auto title = std::get_if<TitleContent>(&layer)) {
        TitleKey key{*title, width, height};
        if (auto it = titleCache_.find(key); it != titleCache_.end()) return it->second;
        auto drawn = titles_ ? titles_->image(*title, width, height) : nullptr;
        if (!drawn) return nullptr;
        if (titleCache_.size() >= maxTitles) titleCache_.clear();
        titleCache_.emplace(std::move(key), drawn);
        return drawn;
    }
    const auto& video = std::get<std::shared_ptr<OverlayVideo>>(layer);
    PixelBufferRef latest = video->latest();
    if (!latest) return nullptr;
    if (!isBgra(*latest)) {
        PixelBufferRef converted = cached(convertedCache_, latest, latest->width(), latest->height());
        if (!converted) {
            converted = PixelBuffer::create(PixelFormat::bgra, latest->width(), latest->height());
            if (!converted || !videoConverter_.convert(*latest, video->latestFormat().colorspace, *converted))
                return nullptr;
            remember(convertedCache_, latest, latest->width(), latest->height(), converted);
        }
        latest = converted;
    }
    return fitted(latest, width, height);
}

PixelBufferRef CpuProgramOverlays::cached(const std::vector<Derived>& cache, const PixelBufferRef& source, int width,
                                          int height) const {
    for (const auto& entry : cache)
        if (entry.width == width && entry.height == height && entry.source.lock() == source) return entry.picture;
    return nullptr;
}

void CpuProgramOverlays::remember(std::vector<Derived>& cache, const PixelBufferRef& source, int width, int height,
                                  PixelBufferRef picture) {
    std::erase_if(cache, [](const Derived& entry) { return entry.source.expired(); });
    if (cache.size() >= maxDerived) cache.erase(cache.begin());
    cache.push_back({source, width, height, std::move(picture)});
}

PixelBufferRef CpuProgramOverlays::fitted(const PixelBufferRef& image, int width, int height) {
    if (!image || image->width() <= 0 || image->height() <= 0) return image;
    if (image->width() == width && image->height() == height) return image;
    if (auto picture = cached(fittedCache_, image, width, height)) return picture;
    auto picture = fitter_.fit(image, width, height, AspectFitScaler::transparent);
    if (picture) remember(fittedCache_, image, width, height, picture);
    return picture;
}

PixelBufferRef CpuProgramOverlays::buffer(int width, int height) {
    auto key = std::pair{width, height};
    auto it = pools_.find(key);
    if (it == pools_.end()) {
        auto pool = PixelBufferPool::create(PixelFormat::bgra, width, height, 4);
        if (!pool) return nullptr;
        if (pools_.size() >= maxOverlayPools) pools_.clear();
        it = pools_.emplace(key, std::move(pool)).first;
    }
    return it->second->acquire();
}

void CpuProgramOverlays::drainDeferredWork() {
    // The first pass lets the queue move due work behind its marker; the second waits for it.
    timerQueue_.drain();
    timerQueue_.drain();
}

size_t CpuProgramOverlays::cachedTitleCount() const { return titleCache_.size(); }
size_t CpuProgramOverlays::poolCount() const { return pools_.size(); }

}  // namespace velmorant
