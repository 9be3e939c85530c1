#pragma once
// The positions that change with every frame, kept out of the larger status records so that a
// view that shows one of them redraws when that one changes and for nothing else. Each position
// has its own change signal; a setter compares first and tells its listeners only when the
// value differs (a value that is not a number differs from everything, itself included).
//
// A writer copies `snapshot()`, edits the copy and calls `apply`, which sets exactly the
// positions that changed. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "base/Connection.h"
#include "base/Json.h"

namespace velmorant {

/// A value copy of the nineteen positions of `Clocks`.
struct ClocksSnapshot {
    /// Names the positions, in declaration order; the raw value is the case name.
    enum class Field {
        liveFrame,
        liveDate,
        oldestFrame,
        bufferHeldSeconds,
        recordedSeconds,
        programFrame,
        programLiveFrame,
        delayFrames,
        programDate,
        replayFrame,
        replayDate,
        replayOffsetFromLiveSeconds,
        reviewFrame,
        reviewDate,
        mediaPosition,
        mediaPreviewPosition,
        switcherMediaPosition,
        switcherLiveMediaPosition,
        streamElapsedSeconds,
    };
    static constexpr size_t fieldCount = 19;

    /// A set of fields, without allocation.
    class FieldSet {
    public:
        FieldSet() = default;
        FieldSet(std::initializer_list<Field> fields) {
            for (Field f : fields) insert(f);
        }
        void insert(Field f) { bits_ |= bit(f); }
        bool contains(Field f) const { return (bits_ & bit(f)) != 0; }
        bool empty() const { return bits_ == 0; }
        size_t size() const { return size_t(__builtin_popcount(bits_)); }
        bool operator==(const FieldSet&) const = default;

    private:
        static uint32_t bit(Field f) { return uint32_t(1) << unsigned(f); }
        uint32_t bits_ = 0;
    };

    std::optional<int64_t> liveFrame;
    std::optional<Date> liveDate;
    std::optional<int64_t> oldestFrame;
    double bufferHeldSeconds = 0;
    double recordedSeconds = 0;
    std::optional<int64_t> programFrame;
    std::optional<int64_t> programLiveFrame;
    int64_t delayFrames = 0;
    std::optional<Date> programDate;
    std::optional<int64_t> replayFrame;
    std::optional<Date> replayDate;
    double replayOffsetFromLiveSeconds = 0;
    std::optional<int64_t> reviewFrame;
    std::optional<Date> reviewDate;
    double mediaPosition = 0;
    double mediaPreviewPosition = 0;
    double switcherMediaPosition = 0;
    double switcherLiveMediaPosition = 0;
    double streamElapsedSeconds = 0;

    /// The fields whose values here differ from those of `current`.
    FieldSet changedFields(const ClocksSnapshot& current) const;

    bool operator==(const ClocksSnapshot&) const = default;
};

/// "liveFrame", "liveDate", …
std::string_view toString(ClocksSnapshot::Field field);
/// The field whose case name is exactly `text`; none for any other text.
std::optional<ClocksSnapshot::Field> clocksFieldFromString(std::string_view text);
extern const std::array<ClocksSnapshot::Field, ClocksSnapshot::fieldCount> allClocksFields;

class Clocks {
public:
    using Field = ClocksSnapshot::Field;

    Clocks() = default;
    Clocks(const Clocks&) = delete;
    Clocks& operator=(const Clocks&) = delete;

    /// The current positions. A view that reads it should listen with `connectSnapshot`.
    const ClocksSnapshot& snapshot() const { return values_; }
    /// Sets exactly the positions that differ in `next`; returns them. Their listeners hear of
    /// it after every changed position is held; snapshot listeners hear once.
    ClocksSnapshot::FieldSet apply(const ClocksSnapshot& next);

    /// `listener` runs after `field` changed.
    [[nodiscard]] Connection connect(Field field, std::function<void()> listener);
    /// `listener` runs once per change of any position (once per `apply` that changed some).
    [[nodiscard]] Connection connectSnapshot(std::function<void()> listener);

    /// The oldest frame through the live frame, both inclusive; absent without both or when the
    /// live frame is below the oldest.
    struct FrameSpan {
        int64_t first = 0, last = 0;
        bool operator==(const FrameSpan&) const = default;
    };
    std::optional<FrameSpan> availableRange() const;

    // Positions, read one by one.
    std::optional<int64_t> liveFrame() const { return values_.liveFrame; }
    std::optional<Date> liveDate() const { return values_.liveDate; }
    std::optional<int64_t> oldestFrame() const { return values_.oldestFrame; }
    double bufferHeldSeconds() const { return values_.bufferHeldSeconds; }
    double recordedSeconds() const { return values_.recordedSeconds; }
    std::optional<int64_t> programFrame() const { return values_.programFrame; }
    std::optional<int64_t> programLiveFrame() const { return values_.programLiveFrame; }
    int64_t delayFrames() const { return values_.delayFrames; }
    std::optional<Date> programDate() const { return values_.programDate; }
    std::optional<int64_t> replayFrame() const { return values_.replayFrame; }
    std::optional<Date> replayDate() const { return values_.replayDate; }
    double replayOffsetFromLiveSeconds() const { return values_.replayOffsetFromLiveSeconds; }
    std::optional<int64_t> reviewFrame() const { return values_.reviewFrame; }
    std::optional<Date> reviewDate() const { return values_.reviewDate; }
    double mediaPosition() const { return values_.mediaPosition; }
    double mediaPreviewPosition() const { return values_.mediaPreviewPosition; }
    double switcherMediaPosition() const { return values_.switcherMediaPosition; }
    double switcherLiveMediaPosition() const { return values_.switcherLiveMediaPosition; }
    double streamElapsedSeconds() const { return values_.streamElapsedSeconds; }

    /// Version of the editing timeline's data; raised by one whenever that data changes.
    int64_t timelineDataVersion() const { return timelineDataVersion_; }
    void raiseTimelineDataVersion();
    [[nodiscard]] Connection connectTimelineDataVersion(std::function<void()> listener);

    /// The optional-date comparison: true when one is absent and the other present, or both are
    /// present and differ.
    static bool shouldNotifyObservers(const std::optional<Date>& old, const std::optional<Date>& next) {
        return !(old == next);
    }

private:
    ClocksSnapshot values_;
    std::array<Signal<>, ClocksSnapshot::fieldCount> changed_;
    Signal<> anyChanged_;
    int64_t timelineDataVersion_ = 0;
    Signal<> timelineChanged_;
};

}  // namespace velmorant
