/*
 * Turns the sound blocks of one frame into the Program, bus, solo and recorded mixes. The static
 * helpers give gains for a transition, an input's position and a bus output; the caller puts the
 * position weight into each channel, and mix applies it to the samples. Per channel, mix copies
 * the raw block if asked, runs the strip in place, then feeds recording, solo and buses from the
 * processed block. The last gain of each input is kept between frames, so a change ramps instead
 * of jumping.
 */
#include "program/SwitcherMix.h"

#include <algorithm>

#include "capture/SwitcherAudioPacket.h"
#include "program/SwitcherAudio.h"

namespace velmorant {

namespace {

const AudioFormat busFormat{48000, 2, 32};

size_t slot(AudioBus bus) { return size_t(bus); }

}  // namespace

const std::vector<float>* SwitcherMixFrame::rawOf(const Uuid& id) const {
    for (const auto& [inputID, samples] : raw)
        if (inputID == id) return &samples;
    return nullptr;
}

std::pair<float, float> SwitcherMix::transitionGains(float p, SwitcherTransitionKind kind) {
    // The two halves never overlap: p = 0.25 gives 0.5 and 0, p = 0.5 gives 0 and 0, p = 0.75
    // gives 0 and 0.5.
    if (kind == SwitcherTransitionKind::dip) return {std::max(1 - 2 * p, 0.0f), std::max(2 * p - 1, 0.0f)};
    return {1 - p, p};
}

float SwitcherMix::positionWeight(SwitcherAudioMode mode, const Uuid& id, const Position& position) {
    switch (mode) {
        case SwitcherAudioMode::on: return 1;
        case SwitcherAudioMode::off: return 0;
        case SwitcherAudioMode::follow: break;
    }
    if (!position.transition) return position.live == id ? 1.0f : 0.0f;
    // The to input is tested first, so an id standing on both sides gets toGain.
    if (position.to == id) return position.toGain;
    if (position.from == id) return position.fromGain;
    return 0;
}

float SwitcherMix::outputGain(const std::optional<AudioBusOutput>& output) {
    if (!output) return 1;
    if (output->muted) return 0;
    return SwitcherAudioSetting::faderGain(output->gainDB);
}

std::optional<float> SwitcherMix::weight(const Uuid& id) const {
    auto it = weights_.find(id);
    if (it == weights_.end()) return std::nullopt;
    return it->second;
}

void SwitcherMix::mix(int64_t n, std::span<SwitcherMixChannel> channels, const SwitcherMixRouting& routing,
                      MediaTime streamTime, MediaTime hostTime, SwitcherMixFrame& out) {
    n = std::max<int64_t>(n, 0);
    const size_t samples = size_t(n) * 2;
    const int64_t r = std::min(n, rampFrames);
    for (size_t b = 0; b < buses_.size(); ++b) {
        busUsed_[b] = false;
        busWeights_[b] = 0;
    }
    // Master is cleared up front, so Program has silence of the right length even when no input
    // feeds it.
    buses_[slot(AudioBus::master)].assign(samples, 0.0f);
    busUsed_[slot(AudioBus::master)] = true;
    std::optional<std::vector<float>> solo;
    if (!routing.soloIDs.empty()) solo.emplace(samples, 0.0f);
    out.recorded.reset();
    out.raw.clear();

    for (SwitcherMixChannel& channel : channels) {
        const float target = channel.weight * channel.setting.linearGain();
        auto [at, fresh] = weights_.try_emplace(channel.id, target);
        // An input seen for the first time since reset starts at its target without a ramp.
        const float previous = fresh ? target : at->second;
        at->second = target;

        std::vector<float>& raw = *channel.sound;
        raw.resize(samples, 0.0f);  // a short block is never read past its end
        if (channel.keepsRaw) out.raw.emplace_back(channel.id, raw);
        if (channel.strip) channel.strip->process(raw, channel.setting);
        const float fader = SwitcherAudioSetting::faderGain(channel.setting.gainDB);

        // Recording and solo take the fader but not the position weight, so an input that is off
        // Live is still recorded and heard in solo.
        if (routing.recordedInputID == channel.id) {
            std::vector<float>& recorded = out.recorded.emplace(samples);
            for (size_t i = 0; i < samples; ++i) recorded[i] = raw[i] * fader;
        }
        if (solo && routing.soloIDs.count(channel.id))
            for (size_t i = 0; i < samples; ++i) (*solo)[i] += raw[i] * fader;

        // A channel that was and stays silent leaves its buses unmarked; one fading to 0 still
        // passes, so its ramp is played out.
        if (!(previous > 0 || target > 0)) continue;
        for (AudioBus bus : channel.setting.buses) {
            std::vector<float>& mix = buses_[slot(bus)];
            // A and B are cleared by their first channel; until then they hold samples of an
            // earlier frame.
            if (!busUsed_[slot(bus)]) {
                mix.assign(samples, 0.0f);
                busUsed_[slot(bus)] = true;
            }
            for (int64_t j = 0; j < r; ++j) {
                // From 0 to 1 over 480 frames, j = 240 gives 0.5. With n = 0 the loop does not
                // run, so r is never a zero divisor.
                const float gain = (float(j) * (target - previous)) / float(r) + previous;
                mix[2 * j] += raw[2 * j] * gain;
                mix[2 * j + 1] += raw[2 * j + 1] * gain;
            }
            for (size_t i = size_t(r) * 2; i < samples; ++i) mix[i] += raw[i] * target;
            // The larger end of the ramp counts: a crossfade step from 0.5/0.5 to 0.4/0.6 adds up
            // to 1.1 and is limited.
            busWeights_[slot(bus)] += std::max(previous, target);
        }
    }

    const double now = HostTime::toSeconds(clock_->now());
    std::vector<float>& master = buses_[slot(AudioBus::master)];
    if (busWeights_[slot(AudioBus::master)] > limitAbove) SwitcherAudio::softLimit(master);
    {
        auto [left, right] = AudioStripProcessor::peaks(master);
        busMeter(AudioBus::master).record(left, right, now);
    }
    out.program.assign(master.begin(), master.end());

    for (AudioBus bus : {AudioBus::a, AudioBus::b}) {
        if (!busUsed_[slot(bus)]) {
            busMeter(bus).record(0, 0, now);
            continue;
        }
        std::vector<float>& mix = buses_[slot(bus)];
        auto output = routing.busOutputs.find(bus);
        const std::optional<AudioBusOutput> setting =
            output == routing.busOutputs.end() ? std::nullopt : std::optional<AudioBusOutput>(output->second);
        const float g = outputGain(setting);
        if (g != 1) for (float& x : mix) x *= g;
        // The output level counts too: two inputs at 1 with g = 0.5 make 1.0, which is not
        // limited.
        if (busWeights_[slot(bus)] * g > limitAbove) SwitcherAudio::softLimit(mix);
        auto [left, right] = AudioStripProcessor::peaks(mix);
        busMeter(bus).record(left, right, now);
        if (setting && setting->deviceUID)
            busAudio_.emit(bus, SwitcherAudio::packet(mix, busFormat, streamTime, hostTime));
    }

    if (solo) {
        // Solo goes by the number of soloed ids, because position weights play no part in it.
        if (routing.soloIDs.size() >= 2) SwitcherAudio::softLimit(*solo);
        soloAudio_.emit(SwitcherAudio::packet(*solo, busFormat, streamTime, hostTime));
    }
}

}  // namespace velmorant
