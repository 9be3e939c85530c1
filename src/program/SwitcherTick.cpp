// The clocked tick of the switcher: what every Program frame holds.
#include <algorithm>
#include <cmath>

#include "capture/PlaceholderCaptureDevice.h"
#include "capture/SwitcherAudioPacket.h"
#include "program/Switcher.h"
#include "program/SwitcherKeepsLast.h"
#include "program/SwitcherLiveAware.h"

namespace velmorant {

namespace {

/// Most frames one own-clock tick emits to catch up; later than that it jumps.
constexpr int64_t maxCatchUp = 6;
/// A plain input's last picture is shown this long after it stopped delivering, then black.
constexpr double frozenPictureSeconds = 2.0;
/// How far before the tick a media input's picture must have been due on screen.
constexpr double mediaLead = 0.02333333333333333;

// Gives null for an absent id and also for an id whose input is no longer in the list, so callers
// handle both cases alike.
std::shared_ptr<SwitcherInput> findInput(const std::vector<std::shared_ptr<SwitcherInput>>& inputs,
                                         const std::optional<Uuid>& id) {
    if (!id) return nullptr;
    for (const auto& input : inputs)
        if (input->id == *id) return input;
    return nullptr;
}

bool isLiveAware(const SwitcherInput& input) {
    return dynamic_cast<const SwitcherLiveAware*>(input.device.get()) != nullptr;
}

}  // namespace

// Picks the input's picture for the current tick by the kind of its device. It reads tickTime,
// tickSoundFrames and ticksEmitted from run_, so tick sets these first. The flag lost is written
// only when a plain input returns a picture, so the caller must start it at false; matched is true
// unless such a picture says otherwise.
PixelBufferRef Switcher::frameOf(SwitcherInput& input, double now, bool* lost, bool* matched) {
    if (matched) *matched = true;
    const bool liveAware = isLiveAware(input);
    if (liveAware && dynamic_cast<const SwitcherKeepsLast*>(input.device.get())) {
        // The replay input: matched to the tick's sound like a camera, but never frozen to black.
        auto picture = input.pictureForTickFrames(run_.tickSoundFrames, run_.ticksEmitted);
        if (picture.frame && picture.frame->pixelBuffer) return picture.frame->pixelBuffer;
        // Without a matched picture the newest one stands in, whatever its age.
        auto latest = input.latest();
        return latest.frame ? latest.frame->pixelBuffer : nullptr;
    }
    if (liveAware) {
        // Media pictures are chosen by presentation time against the tick's due time, not by
        // sound.
        if (auto frame = input.picturePresentedBy(run_.tickTime - mediaLead); frame && frame->pixelBuffer)
            return frame->pixelBuffer;
        auto latest = input.latest();
        return latest.frame ? latest.frame->pixelBuffer : nullptr;
    }
    auto picture = input.pictureForTickFrames(run_.tickSoundFrames, run_.ticksEmitted);
    if (!picture.frame) return nullptr;
    // The age is measured from the arrival of the picture, in seconds of the switcher's clock.
    // Leaving here keeps lost and matched at their defaults.
    if (now - picture.receivedAt > frozenPictureSeconds) return nullptr;
    if (lost) *lost = picture.lost;
    if (matched) *matched = picture.matched;
    return picture.frame->pixelBuffer;
}

// Makes the Program frames due now. A driven tick makes one frame and books skipped ticks as lost;
// an own-clock tick may make several to catch up. State is copied under lock_ first, then pictures
// are prepared once, and the loop at the end emits each frame with its own sound and stream time.
void Switcher::tick(bool driven, double dueAt) {
    // 1. Output format.
    CaptureFormat format;
    {
        std::lock_guard guard(lock_);
        if (!capturing_ || !outputFormat_) return;
        format = *outputFormat_;
    }
    // 2. Times.
    const int64_t hostNanos = clock_.now();
    const MediaTime hostTime = HostTime::toMediaTime(hostNanos);
    const double now = HostTime::toSeconds(hostNanos);
    // A due time that is not finite falls back to the current time, so picture choice always has a
    // usable instant.
    run_.tickTime = std::isfinite(dueAt) ? dueAt : now;
    const double period = double(format.frameRate.duration) / double(format.frameRate.timescale);
    const MediaTime frameDuration = format.frameRate.frameDurationTime();
    // This is the same sum the emit loop uses for its first frame, so pictures are matched to the
    // sound count that is really taken.
    run_.tickSoundFrames = int64_t(run_.audioRemainder + 48000.0 * period);

    // 3. How many frames.
    int64_t frameCount = 1;
    int64_t lostFrames = 0;
    if (driven && std::isfinite(dueAt)) {
        // The Program clock skips the ticks of a stall and drives only the last: those frames
        // were never made. Their stream time passes all the same, so the recording lists them
        // missing (as lost here, not as a gap in any input) instead of closing up over them.
        if (run_.lastDueAt) {
            // Rounding absorbs jitter in the due times: 3.02 periods since the last one count as 3
            // ticks, so 2 frames were lost. The upper bound keeps the cast and the stream time
            // product in range.
            const double ticks = std::round((dueAt - *run_.lastDueAt) / period);
            if (ticks >= 2 && ticks < 1e9) lostFrames = int64_t(ticks) - 1;
        }
        run_.lastDueAt = dueAt;
        if (lostFrames > 0) {
            // Before the first frame there is no stream time to move; the emit loop then starts at
            // 0.
            if (run_.nextStreamTime.isNumeric())
                run_.nextStreamTime =
                    run_.nextStreamTime + MediaTime::make(frameDuration.value * lostFrames, frameDuration.timescale);
            run_.ticksEmitted += lostFrames;
            for (const auto& input : inputs()) input->keepAudioAfterJump(int64_t(48000.0 * period));
        }
    }
    if (!driven) {
        // Counts the frames due since the clock started, including the current one: 2.5 periods
        // in, floor gives 2 and due is 3. With 1 frame emitted, late is 2 and both are made now.
        // When nothing is late, frameCount stays 1.
        const double dueFrames = std::floor((now - run_.clockStartHost) / period) + 1;
        // The clamp keeps the conversion to an integer defined for extreme times.
        const int64_t due = std::isfinite(dueFrames) ? int64_t(std::clamp(dueFrames, -1e15, 1e15)) : 0;
        const int64_t late = due - run_.ticksEmitted;
        if (late >= 1 && late <= maxCatchUp) {
            frameCount = late;
        } else if (late > maxCatchUp) {
            // 3a. Jump over all but one of the late frames.
            const int64_t skipped = std::min<int64_t>(late - 1, 2147483647);
            if (run_.nextStreamTime.isNumeric())
                run_.nextStreamTime =
                    run_.nextStreamTime + MediaTime::make(frameDuration.value * skipped, frameDuration.timescale);
            const int64_t f = int64_t(48000.0 * period);
            for (const auto& input : inputs()) input->keepAudioAfterJump(f);
            run_.ticksEmitted += late - 1;
        }
    }

    // 4. The tick's snapshot.
    bool stateChanged = false;
    std::shared_ptr<SwitcherInput> hidden, live, fromInput, toInput, previewInput;
    std::optional<Transition> transition;
    double progress = 0;
    SwitcherTransitionKind kind = SwitcherTransitionKind::fade;
    bool emitsSound = false, recordsInputs = false;
    SwitcherMixRouting routing;
    AudioFormat programFormat{48000, 2, 32};
    std::vector<std::shared_ptr<SwitcherInput>> inputs;
    std::vector<std::shared_ptr<AudioStripProcessor>> strips;
    std::shared_ptr<VideoFrameStore> previewStore;
    std::shared_ptr<ProgramBus> bus;
    {
        // Everything the tick needs from shared state is read in this one locked block, so Live,
        // transition, routing and inputs belong together. The shared pointers keep an input alive
        // for this tick even if it is removed meanwhile.
        std::lock_guard guard(lock_);
        // Only timed transitions end here; a manual one is left running whatever its progress.
        if (transition_ && !transition_->manual && transition_->duration <= now - transition_->startHost) {
            // A reversed transition ends where it began: Live stays as it is and the to input is
            // the one that disappears.
            if (transition_->reversing) {
                hidden = findInput(inputs_, transition_->to);
            } else {
                hidden = findInput(inputs_, transition_->from);
                const std::optional<Uuid> from = transition_->from;
                liveID_ = transition_->to;
                // Live and Preview swap, unless another input was put on Preview during the
                // transition: with A going to B, Preview becomes A if it was empty or B, but a
                // chosen C stays.
                if (!previewID_ || previewID_ == transition_->to) previewID_ = from;
            }
            transition_.reset();
            stateChanged = true;
        }
        // Looked up after the transition has ended, so this very tick already shows the new Live
        // input.
        live = findInput(inputs_, liveID_);
        transition = transition_;
        if (transition) {
            fromInput = findInput(inputs_, transition->from);
            toInput = findInput(inputs_, transition->to);
            progress = transition->progress(now);
            kind = transition->kind;
        }
        emitsSound = emitsAudio_ && configuration_.audioChannels > 0;
        recordsInputs = recordsInputs_;
        routing.soloIDs = soloIDs_;
        routing.recordedInputID = recordedInputID_;
        routing.busOutputs = busOutputs_;
        programFormat.channelCount = configuration_.audioChannels;
        programFormat.bitDepth = configuration_.audioBitDepth;
        inputs = inputs_;
        strips.reserve(inputs.size());
        // Strips are kept in the order of inputs; the emit loop pairs them by index.
        for (const auto& input : inputs) strips.push_back(stripLocked(input->id));
        previewInput = findInput(inputs_, previewID_);
        previewStore = previewOutput_;
        bus = programBus_.lock();
    }

    // 5. Tell the input taken off Live, unless it came back in between.
    if (stateChanged) {
        if (hidden) {
            bool tell = false;
            {
                // The lock was released after the snapshot, so Live is checked again. The inner
                // block ends before announce, which therefore runs without this lock.
                std::lock_guard guard(lock_);
                tell = liveID_ != hidden->id && !(transition_ && transition_->to == hidden->id);
            }
            if (tell) announce(nullptr, hidden.get());
        }
        publishState();
    }

    // 6. Live.
    PixelBufferRef livePicture;
    const std::optional<CaptureFormat> output = format;
    // If the to input is gone, Live is shown alone. The sound position below tests the same
    // condition, so picture and sound agree.
    if (transition && toInput) {
        PixelBufferRef from = fromInput ? frameOf(*fromInput, now) : nullptr;
        PixelBufferRef to = frameOf(*toInput, now);
        livePicture = looks_.blend(from, to, float(progress), kind, output);
    } else if (live) {
        if (PixelBufferRef picture = frameOf(*live, now)) livePicture = looks_.convert(picture, output);
    } else {
        livePicture = looks_.black();
    }
    // Black for want of a Live input counts as a signal here; a Live input without a picture gives
    // null, and the black put in below goes out without one.
    bool liveSignal = livePicture != nullptr;
    if (!livePicture) {
        livePicture = looks_.black();
        // With no black buffer either, nothing is emitted and the loop does not count the frame.
        // An own-clock tick then finds it late next time and makes it up.
        if (!livePicture) return;
    }

    // 7. Preview.
    if (previewStore) {
        // Preview gets the input's picture unconverted, along with the format of its latest frame;
        // the output format is used only when there is no such frame.
        PixelBufferRef picture = previewInput ? frameOf(*previewInput, now) : nullptr;
        if (picture) {
            auto latest = previewInput->latest();
            previewStore->publish(DisplayFrame{picture, latest.frame ? latest.frame->format : format, 0, hostTime,
                                               true, std::nullopt});
        } else if (looks_.black()) {
            previewStore->publish(DisplayFrame{looks_.black(), format, 0, hostTime, false, std::nullopt});
        }
    }

    // 8. The inputs' own pictures.
    std::vector<PixelBufferRef> prepared(inputs.size());
    // Inputs whose own picture for this frame was lost on the way: a missing frame of their
    // recording, not the picture before it again.
    std::vector<bool> lostPicture(inputs.size(), false);
    bool anyPrepared = false;
    if (recordsInputs) {
        for (size_t i = 0; i < inputs.size(); ++i) {
            SwitcherInput& input = *inputs[i];
            if (dynamic_cast<const PlaceholderCaptureDevice*>(input.device.get()) || isLiveAware(input)) continue;
            bool lost = false, matched = false;
            PixelBufferRef picture = frameOf(input, now, &lost, &matched);
            // The recording starts once the input's pictures follow its sound: the newest ones
            // taken while the sound fills up, and those held for it to catch up, would stand
            // in it twice or leave others out.
            if (!run_.inputsFollowingSound.contains(input.id)) {
                if (!matched) continue;
                // This function never takes an input out of the set again, so a later mismatch
                // does not interrupt its recording.
                run_.inputsFollowingSound.insert(input.id);
            }
            // The cache is left alone, so the next picture is still compared with the last one
            // that was prepared.
            if (lost) {
                lostPicture[i] = true;
                anyPrepared = true;
                continue;
            }
            if (!picture) {
                // Forgetting the old picture means that the same buffer is not taken for a repeat
                // when the input returns.
                run_.inputPictureCache.erase(input.id);
                continue;
            }
            auto cached = run_.inputPictureCache.find(input.id);
            // Compares buffer references, not pixels. The cache itself holds the source buffer,
            // which keeps it from going back to its pool and returning with another picture under
            // the same reference.
            const bool again = cached != run_.inputPictureCache.end() && cached->second.first == picture;
            const SwitcherInput::Picture newest = again ? input.latest() : SwitcherInput::Picture{};
            if (again && newest.frame && newest.frame->format.frameRate == format.frameRate) {
                // The last frame's picture again, from an input at the switcher's own rate: its
                // recording would hold it twice. While the input still delivers, this frame's
                // picture is late: a lost one; once it stopped, the frame has none of it (a gap).
                if (now - newest.receivedAt < 2 * period) {
                    lostPicture[i] = true;
                    anyPrepared = true;
                }
                continue;
            }
            // An input at another rate repeats by nature: 30 fps in a 60 fps output shows each
            // picture twice, and the second time its finished conversion is reused.
            if (again) {
                prepared[i] = cached->second.second;
            } else if (inputs[i] == live && !fromInput && liveSignal) {
                prepared[i] = livePicture;
                run_.inputPictureCache[input.id] = {picture, livePicture};
            } else if (PixelBufferRef converted = looks_.convert(picture, output)) {
                prepared[i] = converted;
                run_.inputPictureCache[input.id] = {picture, converted};
            }
            anyPrepared = anyPrepared || prepared[i];
        }
    }

    // 9. What the recording sees.
    PixelBufferRef recordedPicture = livePicture;
    bool recordedSignal = liveSignal;
    std::shared_ptr<SwitcherInput> recordedInput = findInput(inputs, routing.recordedInputID);
    if (recordedInput) {
        const size_t index = size_t(std::find(inputs.begin(), inputs.end(), recordedInput) - inputs.begin());
        // The cheapest source comes first: the picture prepared above, then Live's, then a
        // conversion of its own.
        if (prepared[index]) {
            recordedPicture = prepared[index];
            recordedSignal = true;
        } else if (recordedInput == live && !transition && liveSignal) {
            recordedPicture = livePicture;
            recordedSignal = true;
        } else {
            PixelBufferRef converted;
            if (PixelBufferRef picture = frameOf(*recordedInput, now)) {
                auto cached = run_.inputPictureCache.find(recordedInput->id);
                if (cached != run_.inputPictureCache.end() && cached->second.first == picture) {
                    converted = cached->second.second;
                } else if ((converted = looks_.convert(picture, output))) {
                    run_.inputPictureCache[recordedInput->id] = {picture, converted};
                }
            }
            if (converted) {
                recordedPicture = converted;
                recordedSignal = true;
            } else if (looks_.black()) {
                recordedPicture = looks_.black();
                recordedSignal = false;
            }
        }
    }

    // Sound weights of this tick's position.
    SwitcherMix::Position position;
    position.live = live ? std::optional<Uuid>(live->id) : std::nullopt;
    // The gains come from the same progress as the blend, so sound follows picture.
    if (transition && toInput) {
        position.transition = true;
        position.from = transition->from;
        position.to = transition->to;
        std::tie(position.fromGain, position.toGain) = SwitcherMix::transitionGains(float(progress), kind);
    }
    // Sized before the loop because channels keep pointers into sounds, which a later resize could
    // leave dangling.
    run_.sounds.resize(inputs.size());
    run_.channels.resize(inputs.size());

    // 10. Emit.
    auto delegateNow = delegate();
    // Reported before the frame that follows the loss, so the delegate hears of both in stream
    // order.
    if (lostFrames > 0 && delegateNow) delegateNow->didLoseFrames(*this, lostFrames);
    // Frames made to catch up share the pictures and host time of this tick; stream time and sound
    // move on with each.
    for (int64_t k = 0; k < frameCount; ++k) {
        const MediaTime st =
            run_.nextStreamTime.isNumeric() ? run_.nextStreamTime : MediaTime::make(0, format.frameRate.timescale);
        run_.nextStreamTime = st + frameDuration;
        ++run_.ticksEmitted;
        const double exact = run_.audioRemainder + 48000.0 * period;
        const int64_t n = int64_t(exact);
        // The fraction carries over so that sound does not drift from picture. At 60000/1001 fps a
        // frame is 800.8 samples long: the first gets 800, the next two 801 each.
        run_.audioRemainder = exact - double(n);

        for (size_t i = 0; i < inputs.size(); ++i) {
            SwitcherInput& input = *inputs[i];
            inputs[i]->takeAudio(n, run_.sounds[i]);
            SwitcherMixChannel& channel = run_.channels[i];
            channel.id = input.id;
            // Read anew for each frame, so a fader move reaches the mix even within a catch-up
            // run.
            channel.setting = input.audioSetting();
            channel.weight = SwitcherMix::positionWeight(channel.setting.mode, input.id, position);
            channel.strip = strips[i].get();
            channel.sound = &run_.sounds[i];
            // A lost picture still needs its sound, so that only the picture is missing from the
            // input's recording.
            channel.keepsRaw = prepared[i] != nullptr || lostPicture[i];
        }
        // Runs even when no sound is emitted, because the raw input sound, the meters and the A, B
        // and solo outputs come from it too.
        mix_.mix(n, run_.channels, routing, st, hostTime, run_.mixed);

        CaptureFrame frame;
        frame.pixelBuffer = recordedPicture;
        frame.format = format;
        frame.streamTime = st;
        frame.duration = frameDuration;
        frame.hostTime = hostTime;
        frame.hasValidSignal = recordedSignal;
        if (anyPrepared) {
            for (size_t i = 0; i < inputs.size(); ++i) {
                // An input with neither a picture nor a lost mark is left out of this frame, which
                // makes a gap in its recording.
                if (!prepared[i] && !lostPicture[i]) continue;
                SwitcherInputFrame inputFrame{inputs[i]->id, int64_t(i) + 1, inputs[i]->name(), prepared[i],
                                              std::nullopt, lostPicture[i]};
                // An input whose device reports no audio channels gets no sound, although the mix
                // holds a block for it.
                if (inputs[i]->device->info().maxAudioChannels >= 1)
                    if (const auto* raw = run_.mixed.rawOf(inputs[i]->id)) inputFrame.audio = *raw;
                frame.inputFrames.push_back(std::move(inputFrame));
            }
        }
        if (delegateNow) delegateNow->didReceiveFrame(*this, frame);
        // The bus always carries Live, even while the delegate's frame shows the followed input.
        if (bus)
            bus->submitFrame(DisplayFrame{livePicture, format, run_.ticksEmitted, hostTime, liveSignal, std::nullopt},
                             ProgramSource::live);
        if (emitsSound) {
            CaptureAudioPacket program = SwitcherAudio::packet(run_.mixed.program, programFormat, st, hostTime);
            if (delegateNow) {
                // Set only if the followed input was among this frame's channels; otherwise the
                // delegate gets Program. The bus gets Program in both cases.
                if (run_.mixed.recorded)
                    delegateNow->didReceiveAudio(*this,
                                                 SwitcherAudio::packet(*run_.mixed.recorded, programFormat, st, hostTime));
                else
                    delegateNow->didReceiveAudio(*this, program);
            }
            if (bus) bus->submitAudio(program, ProgramSource::live);
        }
    }
}

}  // namespace velmorant
