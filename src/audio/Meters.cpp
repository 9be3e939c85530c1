/*
 * Turns raw channel levels into a verdict and two counts that are announced only on change. A
 * refresh copies the input store's snapshot and passes it to update(), which keeps its memory
 * between calls in the tracker: when quiet began, when a clip was last seen, and the highest
 * channel heard. Because the verdict depends on elapsed time, it moves on only when update() is
 * called again, even if the levels stay the same.
 */
#include "audio/Meters.h"

#include <algorithm>

namespace velmorant {

namespace {

/// Stores `value` and tells the listeners, only when it differs from the stored one.
template <class T>
void publish(T& stored, T value, const Signal<T>& changed) {
    if (stored == value) return;
    // Stored before the signal goes out, so a listener that reads the property back gets the new
    // value.
    stored = value;
    changed.emit(value);
}

}  // namespace

std::string_view toString(AudioHealth health) {
    switch (health) {
        case AudioHealth::none: return "none";
        case AudioHealth::ok: return "ok";
        case AudioHealth::silent: return "silent";
        case AudioHealth::clipping: return "clipping";
    }
    return "none";
}

Meters::Meters()
    : store_(std::make_shared<MeterLevelStore>()), programStore_(std::make_shared<MeterLevelStore>()) {}

void Meters::resetSeries(int channelCount) {
    const int n = std::max(channelCount, 0);
    // The fresh tracker has no previous clip count, so the count the store keeps across a reset is
    // not taken for a new clip.
    tracker_ = AudioHealthTracker{};
    store_->resetLevels(n);
    publish(channelCount_, n, channelCountChanged_);
    publish(signalChannelCount_, 0, signalChannelCountChanged_);
    publish(health_, AudioHealth::none, healthChanged_);
}

void Meters::refresh(bool active, double now) {
    // Works on a copy, so the store's lock is already released when listeners run.
    auto snapshot = store_->value();
    update(snapshot.levels, snapshot.clipCount, active, now);
}

void Meters::update(const std::vector<ChannelLevel>& levels, int64_t clipCount, bool active, double now) {
    AudioHealth verdict;
    if (!active || levels.empty()) {
        tracker_.quietSince.reset();
        tracker_.lastClipAt.reset();
        // Following the count while inactive keeps clips counted in the pause from raising a
        // clipping verdict on resume.
        tracker_.lastClipCount = clipCount;
        verdict = AudioHealth::none;
    } else {
        bool signal = false;
        for (size_t i = 0; i < levels.size(); ++i) {
            if (levels[i].peak > signalDB) {
                // With peaks of −70 and −20 dB the count becomes 2: it is the position of the last
                // channel heard, not how many were heard.
                tracker_.signalChannelCount = std::max(tracker_.signalChannelCount, int(i + 1));
                signal = true;
            }
        }
        if (tracker_.lastClipCount && *tracker_.lastClipCount < clipCount) tracker_.lastClipAt = now;
        if (signal) tracker_.quietSince.reset();
        else if (!tracker_.quietSince) tracker_.quietSince = now;
        // Clipping outranks silence. A rise seen at 50 s gives clipping until just before 53 s;
        // quiet that began at 100 s gives silent from 110 s.
        if (tracker_.lastClipAt && now - *tracker_.lastClipAt < clippingSeconds)
            verdict = AudioHealth::clipping;
        else if (!signal && now - *tracker_.quietSince >= silentSeconds)
            verdict = AudioHealth::silent;
        else
            verdict = AudioHealth::ok;
        tracker_.lastClipCount = clipCount;
    }
    publish(health_, verdict, healthChanged_);
    publish(channelCount_, int(levels.size()), channelCountChanged_);
    publish(signalChannelCount_, tracker_.signalChannelCount, signalChannelCountChanged_);
}

}  // namespace velmorant
