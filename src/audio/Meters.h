#pragma once
// The observable meter model the interface binds to: how many channels the recorded input
// has, how many of them have carried signal, and one verdict on its sound (none, ok, silent,
// clipping). It owns the two level stores the meter engines write into: `store` for the
// recorded input and `programStore` for Program. Main thread only; the stores are shared with
// the engines' threads and read under their own locks.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "audio/ChannelLevel.h"
#include "audio/MeterLevelStore.h"
#include "base/Connection.h"

namespace velmorant {

enum class AudioHealth {
    /// Capture is not active, or there are no channels.
    none,
    ok,
    /// No channel above −60 dBFS for at least 10 s.
    silent,
    /// A new clip was counted within the last 3 s.
    clipping,
};

std::string_view toString(AudioHealth health);

struct AudioHealthTracker {
    /// Highest 1-based channel that peaked above −60 dBFS since the last reset; never falls.
    int signalChannelCount = 0;
    /// When all channels were first found at or below −60 dBFS in the current quiet stretch.
    std::optional<double> quietSince;
    /// The store's clip count at the previous update.
    std::optional<int64_t> lastClipCount;
    /// When the clip count was last seen to rise.
    std::optional<double> lastClipAt;

    bool operator==(const AudioHealthTracker&) const = default;
};

class Meters {
public:
    static constexpr float signalDB = -60;
    static constexpr double silentSeconds = 10;
    static constexpr double clippingSeconds = 3;

    Meters();

    /// A new recording series with `channelCount` channels: an empty tracker, silent input
    /// levels (a higher store version, the clip count kept), no verdict. Program is untouched.
    void resetSeries(int channelCount);
    /// Reads the input store and updates the verdict; `active`: capture is running. `now` is
    /// seconds on one steady clock for every call.
    void refresh(bool active, double now);
    /// The same from given levels and clip count.
    void update(const std::vector<ChannelLevel>& levels, int64_t clipCount, bool active, double now);

    // Observable properties: listeners hear of a new value only when it differs from the
    // stored one, on the main thread, until their connection ends.
    int channelCount() const { return channelCount_; }
    [[nodiscard]] Connection connectChannelCount(std::function<void(int)> listener) {
        return channelCountChanged_.connect(std::move(listener));
    }
    int signalChannelCount() const { return signalChannelCount_; }
    [[nodiscard]] Connection connectSignalChannelCount(std::function<void(int)> listener) {
        return signalChannelCountChanged_.connect(std::move(listener));
    }
    AudioHealth health() const { return health_; }
    [[nodiscard]] Connection connectHealth(std::function<void(AudioHealth)> listener) {
        return healthChanged_.connect(std::move(listener));
    }

    const std::shared_ptr<MeterLevelStore>& store() const { return store_; }
    const std::shared_ptr<MeterLevelStore>& programStore() const { return programStore_; }
    const AudioHealthTracker& tracker() const { return tracker_; }

private:
    int channelCount_ = 0;
    int signalChannelCount_ = 0;
    AudioHealth health_ = AudioHealth::none;
    Signal<int> channelCountChanged_;
    Signal<int> signalChannelCountChanged_;
    Signal<AudioHealth> healthChanged_;
    std::shared_ptr<MeterLevelStore> store_;
    std::shared_ptr<MeterLevelStore> programStore_;
    AudioHealthTracker tracker_;
};

}  // namespace velmorant
