/*
 * Buffers what one device delivers and hands it out in portions the size of a tick. Deliveries
 * number pictures with frameCounter_ and sound frames from audioBase_, store them under lock_, and
 * tell the owner after releasing it. For a tick, pictureForTickFrames is to be called before
 * takeAudio: it works out which sound the take will remove and picks the picture belonging to the
 * middle of it. Both rely on takeFor and the same buffer level, so a change to how much sound is
 * taken also moves the picture.
 */
#include "program/SwitcherInput.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "program/SwitcherAudio.h"
#include "program/SwitcherLiveAware.h"

namespace velmorant {

// The parameter device has been moved from once the member is set, so the later initialisers read
// this->device. A null device counts as sending no sound and gives an empty name unless one is
// passed.
SwitcherInput::SwitcherInput(Uuid id, std::shared_ptr<CaptureDevice> device, CaptureConfiguration configuration,
                             std::optional<std::string> name, HostClock& clock)
    : id(id),
      device(std::move(device)),
      frameStore(std::make_shared<VideoFrameStore>()),
      clock_(clock),
      deviceSendsSound_(this->device && this->device->info().maxAudioChannels != 0),
      settlesSound_(!dynamic_cast<const SwitcherLiveAware*>(this->device.get())),
      name_(name ? std::move(*name) : (this->device ? this->device->info().name : std::string())),
      configuration_(std::move(configuration)) {}

SwitcherInput::~SwitcherInput() = default;

Connection SwitcherInput::connectOwner(std::weak_ptr<SwitcherInputOwner> owner) {
    // Drops any earlier owner first, so an input reports to one owner at a time.
    owner_.disconnectAll();
    return owner_.connectWeak(std::move(owner));
}

// Call with lock_ released: an owner may read this input's state while it handles the call, as
// publishState does, and that takes lock_ again.
template <class Operation>
void SwitcherInput::tellOwner(Operation&& operation) {
    owner_.emit(std::forward<Operation>(operation));
}

std::string SwitcherInput::name() const {
    std::lock_guard guard(lock_);
    return name_;
}

void SwitcherInput::setName(std::string name) {
    std::lock_guard guard(lock_);
    name_ = std::move(name);
}

CaptureConfiguration SwitcherInput::configuration() const {
    std::lock_guard guard(lock_);
    return configuration_;
}

void SwitcherInput::setConfiguration(CaptureConfiguration configuration) {
    std::lock_guard guard(lock_);
    configuration_ = std::move(configuration);
}

SwitcherAudioSetting SwitcherInput::audioSetting() const {
    std::lock_guard guard(lock_);
    return audioSetting_;
}

void SwitcherInput::setAudioSetting(SwitcherAudioSetting setting) {
    std::lock_guard guard(lock_);
    audioSetting_ = std::move(setting);
}

SwitcherInputState SwitcherInput::state(int64_t number) const {
    SwitcherInputState state;
    state.id = id;
    state.number = number;
    // The device is asked before the lock is taken, so it is not called under the input's lock.
    if (device) state.deviceID = device->info().id;
    std::lock_guard guard(lock_);
    state.name = name_;
    state.format = format_;
    state.hasSignal = signal_;
    state.failure = failure_;
    state.audio = audioSetting_;
    return state;
}

// The failure stays until the next picture arrives, which clears it in didReceiveFrame.
void SwitcherInput::markFailed(std::string text) {
    std::lock_guard guard(lock_);
    failure_ = std::move(text);
    signal_ = false;
}

SwitcherInput::Buffers SwitcherInput::buffers() const {
    Buffers b;
    std::lock_guard guard(lock_);
    for (size_t i = 0; i < recent_.size(); ++i) {
        b.recentSeqs.push_back(recent_[i].seq);
        b.recentAt.push_back(recent_[i].at);
    }
    b.frameCounter = frameCounter_;
    b.audioFrames = audio_.size();
    b.audioBase = audioBase_;
    b.packetFrames = packetFrames_;
    for (size_t i = 0; i < audioArrivals_.size(); ++i) b.audioArrivals.push_back(audioArrivals_[i]);
    for (size_t i = 0; i < audioMedia_.size(); ++i) b.audioMedia.push_back(audioMedia_[i]);
    return b;
}

std::vector<float> SwitcherInput::bufferedAudio() const {
    std::lock_guard guard(lock_);
    // The ring counts stereo frames, and each frame is two floats.
    std::vector<float> samples(size_t(audio_.size()) * 2);
    audio_.copyFront(samples);
    return samples;
}

// MARK: what the tick takes

int64_t SwitcherInput::jitterTarget(int64_t packetFrames, int64_t n) { return 2 * packetOrTick(packetFrames, n) + n / 2; }

// Corrects the drift between the device's clock and the tick's by one frame at a time. With n =
// 800 and packetOrTick giving 1024, the target is 2448: below that 799 frames are taken, above
// 3472 it is 801, and in between exactly 800.
int64_t SwitcherInput::takeFor(int64_t buffered, int64_t packetFrames, int64_t n) {
    const int64_t target = jitterTarget(packetFrames, n);
    if (buffered < target) return n - 1;
    if (buffered > target + packetOrTick(packetFrames, n)) return n + 1;
    return n;
}

SwitcherInput::Picture SwitcherInput::latest() const {
    std::lock_guard guard(lock_);
    return {latest_, receivedAt_};
}

std::optional<double> SwitcherInput::idealFrame(int64_t n) const {
    std::lock_guard guard(lock_);
    return idealFrameLocked(n);
}

// Gives the wanted picture as a fractional sequence number, or none when there are no pictures,
// the sound is still filling up, or this tick's take would run short. Media times decide when they
// are there; otherwise arrival times do.
std::optional<double> SwitcherInput::idealFrameLocked(int64_t n) const {
    if (recent_.empty()) return std::nullopt;
    const int64_t buffered = audio_.size();
    if (!primed_ && buffered < jitterTarget(packetFrames_, n)) return std::nullopt;
    const int64_t g = takeFor(buffered, packetFrames_, n);
    if (buffered < g) return std::nullopt;
    const int64_t f = audioBase_ + g / 2;  // the middle frame of this tick's sound
    if (auto byMedia = idealByMediaTimeLocked(f)) return byMedia;

    for (size_t i = 0; i < audioArrivals_.size(); ++i) {
        const AudioArrival& packet = audioArrivals_[i];
        if (packet.end <= f) continue;
        // The packet starts where the one before it ended. The first one kept has none before it,
        // so its start is worked out from the packet size, but not before the oldest buffered
        // frame.
        const int64_t m = i > 0 ? audioArrivals_[i - 1].end
                                : std::max(audioBase_, packet.end - std::max<int64_t>(packetFrames_, 1));
        // How far into the packet the middle frame lies. For a packet from 9600 to 10400 and f =
        // 9800, q is 0.25; with picture 42 the newest at that time, the answer is 41.75, which
        // rounds to 42.
        const double q = double(f - m) / double(std::max<int64_t>(packet.end - m, 1));
        // The newest picture that came (or was lost on its way) with or before this sound.
        std::optional<int64_t> seq;
        // The 4 ms let a picture count that came just after the sound it belongs to.
        for (size_t k = recent_.size(); k-- > 0;)
            if (recent_[k].at <= packet.at + 0.004) {
                seq = recent_[k].seq;
                break;
            }
        for (size_t k = lost_.size(); k-- > 0;)
            if (lost_[k].at <= packet.at + 0.004) {
                if (seq && lost_[k].seq > *seq) seq = lost_[k].seq;
                break;
            }
        if (seq) return double(*seq) + q - 0.5;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> SwitcherInput::idealByMediaTimeLocked(int64_t f) const {
    const AudioMedia* packet = nullptr;
    for (size_t i = 0; i < audioMedia_.size(); ++i)
        if (audioMedia_[i].end > f) {
            packet = &audioMedia_[i];
            break;
        }
    // Without a media time on the newest picture the caller falls back to arrival times.
    if (!packet || recent_.empty() || !recent_[recent_.size() - 1].frame.mediaTime) return std::nullopt;
    // A packet's end and count give its first frame, so this is the share of the packet before f,
    // and the next line turns it into a media time.
    const double into = double(f - (packet->end - packet->count)) / double(std::max<int64_t>(packet->count, 1));
    const double tm = packet->start + packet->seconds * std::max(0.0, into);
    double h = 1.0 / 30.0;
    if (format_ && format_->frameRate.isValid())
        h = double(format_->frameRate.duration) / double(format_->frameRate.timescale);
    for (size_t k = recent_.size(); k-- > 0;) {
        const auto& mt = recent_[k].frame.mediaTime;
        if (!mt || *mt > tm + 0.001) continue;
        // The phase within the picture stays below one, so the result rounds to this picture even
        // across a gap. Picture 42 at 2.00 s, sound at 2.01 s and 30 pictures a second give 42 +
        // 0.3 - 0.5 = 41.8.
        return double(recent_[k].seq) + std::max(0.0, std::min((tm - *mt) / h, 0.999)) - 0.5;
    }
    // The kept pictures are all later than the sound, so the oldest is the nearest one.
    return double(recent_[0].seq);
}

// Cuts surplus sound in one step during the first takes after priming, where takeFor would need a
// tick for each frame. With a target of 2448, n = 800 and 5000 buffered, 1752 are dropped; 3248
// remain, and the take leaves 2448.
void SwitcherInput::settleAudioLocked(int64_t n) {
    if (!settlesSound_ || !primed_ || settledTakes_ >= settleTakes) return;
    const int64_t target = jitterTarget(packetFrames_, n);
    if (audio_.size() <= target + packetOrTick(packetFrames_, n)) return;
    // The tick's own frames stay on top, so its take leaves the target as a cut-back does.
    dropAudioLocked(audio_.size() - target - n);
    // Starts the count again, so settling goes on until settleTakes takes have passed since the
    // last cut.
    settledTakes_ = 0;
}

SwitcherInput::Picture SwitcherInput::pictureForTickFrames(int64_t n, int64_t tick) {
    std::lock_guard guard(lock_);
    // Asking again for the same tick returns the same picture, even if newer ones or more sound
    // have come in between.
    if (shown_ && shown_->tick == tick) return {shown_->frame, receivedAt_, shown_->lost, shown_->matched};
    // The picture follows the sound this tick will take, so the sound settles first.
    settleAudioLocked(n);
    const std::optional<double> ideal = idealFrameLocked(n);
    if (!ideal || recent_.empty()) {
        // Without any sound the newest picture is the rule; with sound still filling up it is
        // only a stand-in. An input that never sent sound is taken as silent once it has sent a
        // while of pictures without any, or at once when it cannot send sound.
        const bool expectsSound = configuration_.audioChannels > 0 && deviceSendsSound_;
        const bool noSound = packetFrames_ == 0 && (!expectsSound || frameCounter_ >= soundWaitPictures);
        // Noted, so that matching to the sound, once it starts, does not go back before it.
        if (latest_ && !recent_.empty())
            shown_ = Shown{recent_[recent_.size() - 1].seq, tick, recent_[recent_.size() - 1].frame, false, !noSound,
                           noSound};
        return {latest_, receivedAt_, false, noSound};
    }
    int64_t target = std::llround(*ideal);
    // One picture per tick number: ticks the clock jumped over (a stall) pass their pictures
    // too, so the pictures keep to the frame numbers.
    if (shown_) {
        // The number expected from counting ticks. Staying with it while the sound is within 0.75
        // keeps small timing noise from repeating or skipping pictures: with 42 expected, 42.6
        // would round to 43 but stays 42, while 42.8 does move to 43.
        const int64_t next = shown_->seq + std::max<int64_t>(tick - shown_->tick, 1);
        if (std::fabs(*ideal - double(next)) <= 0.75) target = next;
    }
    // Not back to pictures shown before while the sound filled up (the newest, ahead of its
    // sound): the one on show waits for the sound to catch up, rather than older pictures
    // airing, and being recorded, a second time.
    const bool held = shown_ && shown_->unmatched && target < shown_->seq;
    if (held) target = shown_->seq;
    // Picks the newest picture not after the target. If the target is older than all that are
    // kept, the oldest stands in.
    size_t chosen = 0;
    for (size_t k = recent_.size(); k-- > 0;)
        if (recent_[k].seq <= target) {
            chosen = k;
            break;
        }
    // The target itself is not in the buffer: it was lost, has not come yet, or is skipped in the
    // numbering, and the picture before it is used.
    const bool behind = recent_[chosen].seq < target;
    bool lost = false;
    if (behind)
        for (size_t k = 0; k < lost_.size() && !lost; ++k) lost = lost_[k].seq == target;
    const bool holding = shown_ && shown_->unmatched && recent_[chosen].seq < shown_->seq;
    const bool matched = !held && !holding;
    // A lost picture is passed, not waited for: the next tick wants the one after it. So is one
    // that has not come yet: shown on the next tick, it would stand a frame late against its
    // sound from then on, every picture after it with it, wherever its sound's phase leaves
    // the one after it within reach of the next tick.
    const bool late = behind && !holding;
    // The number noted can differ from the picture shown. With 43 wanted and 42 the newest, 42
    // airs again but 43 is noted, so the next tick expects 44.
    shown_ = Shown{lost || late ? target : recent_[chosen].seq, tick, recent_[chosen].frame, lost, holding, matched};
    return {recent_[chosen].frame, receivedAt_, lost, matched};
}

// Takes the newest picture due at or before the time. When all kept ones are later it gives the
// oldest, and with none kept it gives latest_, which may be empty.
std::optional<CaptureFrame> SwitcherInput::picturePresentedBy(double time) const {
    std::lock_guard guard(lock_);
    if (recent_.empty()) return latest_;
    for (size_t k = recent_.size(); k-- > 0;)
        if (recent_[k].at <= time) return recent_[k].frame;
    return recent_[0].frame;
}

void SwitcherInput::takeAudio(int64_t n, std::vector<float>& out) {
    // Filled with silence first, so every early return still gives n stereo frames.
    out.assign(size_t(std::max<int64_t>(n, 0)) * 2, 0.0f);
    if (n <= 0) return;
    std::lock_guard guard(lock_);
    const int64_t target = jitterTarget(packetFrames_, n);
    const bool wasPrimed = primed_;
    // Stays silent until the target is buffered, so that uneven deliveries do not empty the buffer
    // straight away.
    if (!primed_) {
        if (audio_.size() < target) return;
        primed_ = true;
        settledTakes_ = 0;
    }
    if (settledTakes_ < settleTakes) {
        settleAudioLocked(n);
        ++settledTakes_;
    }
    const int64_t a = audio_.size();
    const int64_t g = takeFor(a, packetFrames_, n);
    // Here a is at most n, so what is left fits into out.
    if (a < g) {
        // Underrun: what is left, faded out to silence, then prime again.
        audio_.copyFront(out);
        // Fades the last 480 frames, or all of them if fewer are left: the gain falls from 479/480
        // to 0. With nothing left, t is 0 and the loop does not run.
        const int64_t t = std::min<int64_t>(a, 480);
        for (int64_t k = 0; k < t; ++k) {
            const float gain = float(t - 1 - k) / float(t);
            out[size_t(2 * (a - t + k))] *= gain;
            out[size_t(2 * (a - t + k) + 1)] *= gain;
        }
        dropAudioLocked(a);
        primed_ = false;
        return;
    }
    // Fewer than two frames are copied as they are: with n = 2 and g = 1, the second frame stays
    // silent.
    if (g == n || g < 2) {
        audio_.copyFront(std::span<float>(out).first(size_t(std::min(g, n)) * 2));
    } else {
        // Stretches g frames to n, for example 799 or 801 to 800, so the correction is spread over
        // the whole tick instead of repeating or cutting one frame. The scratch buffer is a
        // member, so its memory is reused from tick to tick.
        takeScratch_.resize(size_t(g) * 2);
        audio_.copyFront(takeScratch_);
        SwitcherAudio::stretchInto(takeScratch_, out);
    }
    dropAudioLocked(g);
    // A backlog this large would take far too long to remove one frame at a time. With a target of
    // 2448, more than 7344 frames left after the take are cut back to 2448.
    if (audio_.size() > 3 * target) dropAudioLocked(audio_.size() - target);
    // The first take after priming fades in from zero, the counterpart of the fade-out on
    // underrun, so the sound does not start with a click.
    if (!wasPrimed) {
        const int64_t t = std::min<int64_t>(n, 480);
        for (int64_t k = 0; k < t; ++k) {
            const float gain = float(k) / float(t);
            out[size_t(2 * k)] *= gain;
            out[size_t(2 * k + 1)] *= gain;
        }
    }
}

std::vector<float> SwitcherInput::takeAudio(int64_t n) {
    std::vector<float> out;
    takeAudio(n, out);
    return out;
}

void SwitcherInput::resetAudio() {
    std::lock_guard guard(lock_);
    // Dropping moves audioBase_ forward rather than back to zero, so packets that come later keep
    // rising frame numbers.
    dropAudioLocked(audio_.size());
    primed_ = false;
}

void SwitcherInput::keepAudioAfterJump(int64_t f) {
    std::lock_guard guard(lock_);
    // The same amount as the jitter target when packets are longer than a tick: f = 800 and
    // packets of 1024 keep 2448 frames. With less than that buffered the input goes back to
    // filling up.
    const int64_t keep = 2 * std::max(f, packetFrames_) + f / 2;  // in stereo frames
    if (audio_.size() > keep) dropAudioLocked(audio_.size() - keep);
    primed_ = audio_.size() >= keep;
    settledTakes_ = 0;
}

// MARK: delivery

void SwitcherInput::didReceiveFrame(CaptureDevice&, const CaptureFrame& frame) {
    const double now = HostTime::toSeconds(clock_.now());
    bool changed = false;
    int64_t counter = 0;
    {
        std::lock_guard guard(lock_);
        // Compared before the fields are overwritten. The state is published only when something a
        // tile shows has changed, not for every picture.
        changed = frame.hasValidSignal != signal_ || !format_ || *format_ != frame.format || failure_.has_value();
        latest_ = frame;
        receivedAt_ = now;
        // Gets the number that frameCounter_ takes a few lines below, so both have to stay under
        // the same hold of the lock.
        recent_.push_back({frame, frame.presentedAt.value_or(now), frameCounter_ + 1});
        const size_t keep = frame.mediaTime ? recentMediaPictures : recentPictures;
        while (recent_.size() > keep) recent_.pop_front();
        signal_ = frame.hasValidSignal;
        format_ = frame.format;
        failure_.reset();
        counter = ++frameCounter_;
    }
    frameStore->publish(DisplayFrame{frame.pixelBuffer, frame.format, counter, frame.hostTime, frame.hasValidSignal,
                                     std::nullopt});
    tellOwner([&](SwitcherInputOwner& owner) { owner.inputDidReceiveFrame(frame, *this); });
    if (changed) tellOwner([](SwitcherInputOwner& owner) { owner.publishState(); });
}

void SwitcherInput::didReceiveAudio(CaptureDevice&, const CaptureAudioPacket& packet) {
    // Conversion (and any resampling) happens before the lock, which the tick also takes.
    const std::vector<float> samples = SwitcherAudio::stereoFloat(packet);
    // Counted after conversion, so it can differ from packet.frameCount when the sound was
    // resampled. The media length below uses the packet's own count and rate.
    const int64_t frames = int64_t(samples.size() / 2);
    const double now = HostTime::toSeconds(clock_.now());
    {
        std::lock_guard guard(lock_);
        // One past the packet's last frame, counted over the whole stream: with a base of 48000,
        // 2000 buffered and 800 new it is 50800. Making room below does not change it, because the
        // base rises by as much as the buffer shrinks.
        const int64_t end = audioBase_ + audio_.size() + frames;
        audioArrivals_.push_back({end, now});
        if (packet.mediaTime && packet.format.sampleRate > 0)
            audioMedia_.push_back(
                {end, frames, *packet.mediaTime, double(packet.frameCount) / double(packet.format.sampleRate)});
        else
            audioMedia_.clear();
        packetFrames_ = frames;

        // Keep the newest second: make room in the ring first, and when the packet alone is
        // longer than a second, skip its oldest frames too.
        const int64_t excess = audio_.size() + frames - maxAudioFrames;
        int64_t skip = 0;
        if (excess > 0) {
            // With room for 48000, 1000 buffered and a packet of 60000, the excess is 13000: 1000
            // come from the ring and 12000 from the start of the packet.
            const int64_t fromRing = std::min(excess, audio_.size());
            dropAudioLocked(fromRing);
            skip = excess - fromRing;
            if (skip > 0) {
                // The skipped frames never enter the ring, but they count as passed; otherwise the
                // end noted above would no longer equal the base plus what is buffered.
                audioBase_ += skip;
                while (!audioArrivals_.empty() && audioArrivals_.front().end <= audioBase_) audioArrivals_.pop_front();
                while (!audioMedia_.empty() && audioMedia_.front().end <= audioBase_) audioMedia_.pop_front();
            }
        }
        audio_.append(std::span<const float>(samples).subspan(size_t(skip) * 2));
    }
    tellOwner([&](SwitcherInputOwner& owner) { owner.inputDidReceiveAudio(packet, *this); });
}

// Moves audioBase_ by exactly what leaves the ring, so the remaining frames keep their numbers.
// Packet notes go only when their last frame has gone; one taken in part is still needed for
// matching.
void SwitcherInput::dropAudioLocked(int64_t frames) {
    const int64_t d = std::min(frames, audio_.size());
    if (d <= 0) return;
    audio_.dropFront(d);
    audioBase_ += d;
    while (!audioArrivals_.empty() && audioArrivals_.front().end <= audioBase_) audioArrivals_.pop_front();
    while (!audioMedia_.empty() && audioMedia_.front().end <= audioBase_) audioMedia_.pop_front();
}

void SwitcherInput::didLoseFrames(CaptureDevice&, int64_t count) {
    if (count <= 0) return;
    const double now = HostTime::toSeconds(clock_.now());
    {
        std::lock_guard guard(lock_);
        // Lost pictures use up sequence numbers: with the counter at 41 and three lost, 42 to 44
        // are noted and the next picture is 45. After a very long loss only the first numbers are
        // noted, but the counter still rises by the full count.
        for (int64_t k = 0; k < std::min<int64_t>(count, int64_t(recentMediaPictures)); ++k) {
            if (lost_.size() >= recentMediaPictures) lost_.pop_front();
            lost_.push_back({frameCounter_ + 1 + k, now});
        }
        frameCounter_ += count;
    }
    tellOwner([&](SwitcherInputOwner& owner) { owner.inputDidLoseFrames(*this, count); });
}

void SwitcherInput::signalDidChange(CaptureDevice&, const SignalStatus& status) {
    {
        std::lock_guard guard(lock_);
        signal_ = status.isLocked();
        // Without a lock the last known format stays.
        if (status.isLocked() && status.format()) format_ = *status.format();
    }
    tellOwner([&](SwitcherInputOwner& owner) { owner.inputDidChange(*this, status); });
}

void SwitcherInput::didDetectFormat(CaptureDevice&, const CaptureFormat& format) {
    {
        std::lock_guard guard(lock_);
        format_ = format;
        // A later restart of the device starts in the detected format.
        configuration_.format = format;
    }
    tellOwner([&](SwitcherInputOwner& owner) { owner.inputDidDetect(format, *this); });
}

void SwitcherInput::didFail(CaptureDevice&, const CaptureError& error) {
    // Marked before the owner is told, so a state published in answer already carries the failure.
    markFailed(tileMessage(error));
    tellOwner([&](SwitcherInputOwner& owner) { owner.inputDidFail(*this, error); });
}

void SwitcherInput::didWarn(CaptureDevice&, const std::string& message) {
    tellOwner([&](SwitcherInputOwner& owner) { owner.inputDidWarn(*this, message); });
}

void SwitcherInput::captureDeviceWasRemoved(CaptureDevice&) {
    // The last picture and the format stay; only the signal and the failure text change.
    markFailed(disconnectedText);
    tellOwner([&](SwitcherInputOwner& owner) { owner.inputWasRemoved(*this); });
}

std::string tileMessage(const std::exception& error) {
    if (const auto* capture = dynamic_cast<const CaptureError*>(&error)) {
        // A failed start shows its detail alone, other capture errors their full message, and any
        // other exception its what() text.
        if (capture->kind() == CaptureError::Kind::startFailed) return capture->detail();
        return capture->message();
    }
    return error.what();
}

}  // namespace velmorant
