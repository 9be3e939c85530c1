/*
 * Routes the pictures and sound of several sources to one output, airing the source currently
 * selected. Each submitted picture is kept as its source's last frame, whether or not it airs, and
 * switches, transitions and refreshes draw on those kept frames. Pictures go out through one path
 * that applies overlays, updates the output store and then tells the outputs. A running transition
 * is rendered by the submissions of the incoming source, or by a clock's pump once one is
 * connected. Shared state is read and changed under one lock, which is released before rendering
 * and before outputs are called.
 */
#include "program/ProgramBus.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "diagnostics/AppLog.h"

namespace velmorant {

ProgramBus::ProgramBus(std::shared_ptr<VideoFrameStore> outputStore, std::shared_ptr<ProgramCompositor> compositor,
                       HostClock& clock)
    : outputStore_(std::move(outputStore)), compositor_(std::move(compositor)), clock_(clock) {}

double ProgramBus::progressAt(const ActiveTransition& t, int64_t host) const {
    // The floor of 1 ms keeps the division finite for a zero or negative length. A 0.5 s
    // transition that started 0.125 s ago gives 0.25; the result is not capped, so callers treat 1
    // or more as ended.
    double seconds = std::max(t.style.seconds, 0.001);
    return HostTime::toSeconds(host - t.startHost) / seconds;
}

// Identity (source, frame index) comes from `like`, the incoming picture, while the pixel format
// is forced to BGRA. The composited flag keeps the frame's index out of lastPublishedIndex_.
ProgramFrame ProgramBus::composited(const PixelBufferRef& buffer, const ProgramFrame& like, MediaTime hostTime) {
    ProgramFrame out;
    out.pixelBuffer = buffer;
    out.format = like.format;
    out.format.pixelFormat = CapturePixelFormat::bgra8;
    out.hostTime = hostTime;
    out.source = like.source;
    out.frameIndex = like.frameIndex;
    out.isComposited = true;
    return out;
}

// Rendering has its own lock, so renders run one at a time while other threads can still read and
// change the bus state under lock_. Null means no picture was made, and callers then air the
// incoming picture unblended.
PixelBufferRef ProgramBus::render(const std::optional<ProgramFrame>& from, const ProgramFrame& to,
                                  const TransitionStyle& style, double progress) {
    if (!compositor_) return nullptr;
    std::lock_guard g(renderLock_);
    return compositor_->render(from, to, style, progress);
}

ProgramFrame ProgramBus::publish(const ProgramFrame& f, Audience audience) {
    {
        std::lock_guard g(lock_);
        notePublished(f, clock_.now());
    }
    return show(f, audience);
}

// The caller holds lock_. Every publication moves the time, but only an uncomposited frame with an
// index moves its source's last index.
void ProgramBus::notePublished(const ProgramFrame& f, int64_t at) {
    lastPublish_ = at;
    if (f.frameIndex && !f.isComposited) lastPublishedIndex_[index(f.source)] = *f.frameIndex;
}

// The store, the outputs and the caller all get the picture with overlays applied. The kept last
// frames stay without them, so airing one again does not apply overlays twice.
ProgramFrame ProgramBus::show(const ProgramFrame& f, Audience audience) {
    ProgramFrame shown = overlays_ ? overlays_->apply(f) : f;
    if (outputStore_) {
        outputStore_->publish(DisplayFrame{shown.pixelBuffer, shown.format, shown.frameIndex.value_or(0),
                                           shown.hostTime, true, std::nullopt});
    }
    auto tell = [&](ProgramOutput& output) { output.didOutputFrame(*this, shown); };
    if (audience == Audience::everyone) outputs_.emit(tell);
    else outputs_.emitExcept(clockTag, tell);
    return shown;
}

void ProgramBus::switchTo(ProgramSource source, std::optional<TransitionStyle> transition) {
    TransitionStyle style;
    ProgramSource old;
    bool immediate;
    {
        std::lock_guard g(lock_);
        style = transition.value_or(defaultTransition_);
        if (source == current_ && !transition_) return;
        old = current_;
        current_ = source;
        if (style.isTimed() && style.seconds > 0 && compositor_) {
            // The new generation lets a submission that copied the previous transition notice,
            // when it takes the lock again, that a switch came in between.
            transition_ = ActiveTransition{old, source, style, clock_.now(), 0, ++transitionGeneration_};
        } else {
            transition_.reset();
        }
        immediate = style.kind == TransitionStyle::Kind::cut || style.seconds == 0;
    }
    AppLog::shared().notice(LogCategory::ui, [&] {
        return fmt::format("Program: {} \u2192 {} ({})", logWord(old), logWord(source), style.logWord());
    });
    outputs_.emit([&](ProgramOutput& output) { output.didSwitchTo(*this, source); });
    sourceChanged_.emit(source);
    if (!immediate) return;  // a transition waits for the next pump or picture
    // A cut airs the new source's kept picture at once instead of waiting for its next one. With
    // none kept, nothing is published here.
    std::optional<ProgramFrame> latest;
    {
        std::lock_guard g(lock_);
        latest = lastFrames_[index(source)];
    }
    if (latest) publish(*latest);
}

// Unlike switchTo, this tells no listener, logs nothing and publishes no picture.
void ProgramBus::startOn(ProgramSource source) {
    std::lock_guard g(lock_);
    current_ = source;
    transition_.reset();
}

void ProgramBus::submitFrame(const DisplayFrame& d, ProgramSource s) {
    const int64_t now = clock_.now();
    ProgramFrame p;
    p.pixelBuffer = d.pixelBuffer;
    p.format = d.format;
    p.hostTime = HostTime::toMediaTime(now);
    p.source = s;
    // Media pictures carry no index, so lastPublishedFrameIndex stays empty for that source.
    if (s != ProgramSource::media) p.frameIndex = d.frameIndex;
    p.presentedAt = d.presentedAt;

    ProgramSource current;
    std::optional<ActiveTransition> transition;
    bool plain;
    {
        std::lock_guard g(lock_);
        lastFrames_[index(s)] = p;
        current = current_;
        transition = transition_;
        // The picture of the source on Program airs as it is: its publication is noted here,
        // under the same lock, at the time of its submission.
        plain = !transition && s == current;
        if (plain) notePublished(p, now);
    }
    if (!transition) {
        if (plain) show(p, Audience::everyone);
        return;
    }
    // Once clocked, the clock's pump renders transitions; a submission returns at once.
    if (isClocked()) return;
    if (s != transition->to) return;  // the outgoing source's pictures are kept, not shown

    double progress = progressAt(*transition, now);
    std::optional<ProgramFrame> from;
    bool running = progress < 1;  // false for NaN too
    {
        std::lock_guard g(lock_);
        // The lock was released since the transition was copied, so it may have ended or been
        // replaced; only a matching generation may be advanced or cleared here.
        if (!transition_ || transition_->generation != transition->generation) {
            // A switch made meanwhile owns Program now; this picture only airs plain, and only
            // when its source is on Program with nothing running.
            if (transition_ || current_ != s) return;
            running = false;
        } else if (running) {
            transition_->progress = progress;
            from = lastFrames_[index(transition->from)];
        } else {
            transition_.reset();
        }
    }
    if (!running) {
        publish(p);
        return;
    }
    if (auto buffer = render(from, p, transition->style, progress)) {
        publish(composited(buffer, p, p.hostTime));
        return;
    }
    publish(p);
}

// Returns the picture it published, or nothing when no transition runs or no picture is available.
// The state is settled under the lock first; rendering and publishing follow without it.
std::optional<ProgramFrame> ProgramBus::pump() {
    std::optional<ProgramFrame> from, to;
    TransitionStyle style;
    double progress;
    bool ended;
    int64_t now;
    {
        std::lock_guard g(lock_);
        if (!transition_) return std::nullopt;
        from = lastFrames_[index(transition_->from)];
        to = lastFrames_[index(transition_->to)];
        style = transition_->style;
        now = clock_.now();
        progress = progressAt(*transition_, now);
        // Written as a negation so that a NaN progress ends the transition instead of keeping it
        // running forever.
        ended = !(progress < 1);
        if (ended) transition_.reset();
        else transition_->progress = progress;
    }
    // The clock that pumps takes the picture from the result.
    constexpr auto audience = Audience::allButClock;
    if (!to) {
        // The incoming source has not delivered yet: hold the outgoing picture while it runs.
        if (!ended && from) return publish(*from, audience);
        // If the transition ended without an incoming picture, it is already cleared, so the
        // source's first submission airs as a plain picture.
        return std::nullopt;
    }
    if (ended) return publish(*to, audience);
    if (auto buffer = render(from, *to, style, progress))
        return publish(composited(buffer, *to, HostTime::toMediaTime(now)), audience);
    return publish(*to, audience);
}

// Sound is not blended: current_ changes at the start of a transition, so the incoming source's
// packets pass from then on and the outgoing source's are dropped.
void ProgramBus::submitAudio(const CaptureAudioPacket& packet, ProgramSource s) {
    {
        std::lock_guard g(lock_);
        if (s != current_) return;
    }
    ProgramAudio audio{packet, s, HostTime::toMediaTime(clock_.now())};
    outputs_.emit([&](ProgramOutput& output) { output.didOutputAudio(*this, audio); });
}

void ProgramBus::markAudioDiscontinuity(ProgramSource s) {
    {
        std::lock_guard g(lock_);
        if (s != current_) return;
    }
    outputs_.emit([&](ProgramOutput& output) { output.programBusAudioDiscontinuity(*this); });
}

void ProgramBus::refresh() {
    std::optional<ProgramFrame> latest;
    {
        std::lock_guard g(lock_);
        latest = lastFrames_[index(current_)];
    }
    if (latest) publish(*latest);
}

std::optional<ProgramFrame> ProgramBus::lastFrame(ProgramSource from) const {
    std::lock_guard g(lock_);
    return lastFrames_[index(from)];
}

// Until the source delivers again, a cut to it publishes nothing at once and a transition from it
// renders without an outgoing picture. Its last published index is kept.
void ProgramBus::forgetLastFrame(ProgramSource from) {
    std::lock_guard g(lock_);
    lastFrames_[index(from)].reset();
}

std::optional<int64_t> ProgramBus::lastPublishedFrameIndex(ProgramSource from) const {
    std::lock_guard g(lock_);
    return lastPublishedIndex_[index(from)];
}

Connection ProgramBus::connect(std::shared_ptr<ProgramOutput> output) { return outputs_.connect(std::move(output)); }

// The tag lets pump leave this output out, since the clock takes the picture from pump's result.
// Once clocked, submissions during a transition only store their picture.
Connection ProgramBus::connectClock(ProgramOutput& clock) {
    auto connection = outputs_.connect(clock, clockTag);
    setClocked(true);
    return connection;
}

Connection ProgramBus::connectSourceChange(std::function<void(ProgramSource)> listener) {
    return sourceChanged_.connect(std::move(listener));
}

TransitionStyle ProgramBus::defaultTransition() const {
    std::lock_guard g(lock_);
    return defaultTransition_;
}

void ProgramBus::setDefaultTransition(const TransitionStyle& style) {
    std::lock_guard g(lock_);
    defaultTransition_ = style;
}

ProgramSource ProgramBus::current() const {
    std::lock_guard g(lock_);
    return current_;
}

bool ProgramBus::isTransitioning() const {
    std::lock_guard g(lock_);
    return transition_.has_value();
}

double ProgramBus::lastPublish() const {
    std::lock_guard g(lock_);
    return HostTime::toSeconds(lastPublish_);
}

}  // namespace velmorant
