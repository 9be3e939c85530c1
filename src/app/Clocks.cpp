/*
 * Holds the playback, delay and stream positions and tells listeners which of them changed. One
 * list, forEachField, pairs each field with its struct member; comparing, copying and the public
 * field array all walk it, so they agree on order and coverage. A writer's edited snapshot goes
 * through apply, which compares, stores the differences, then runs the field signals and last the
 * snapshot signal. The timeline data version has its own counter and signal, apart from apply.
 */
#include "app/Clocks.h"

#include "base/RawValue.h"

namespace velmorant {

namespace {

using Field = ClocksSnapshot::Field;

// Calls visit(field, member pointer) for each position, in declaration order.
template <class Visit>
void forEachField(Visit&& visit) {
    // A position left out of this list would still compile, yet apply would neither compare nor
    // copy it, and its listeners would never run.
    visit(Field::liveFrame, &ClocksSnapshot::liveFrame);
    visit(Field::liveDate, &ClocksSnapshot::liveDate);
    visit(Field::oldestFrame, &ClocksSnapshot::oldestFrame);
    visit(Field::bufferHeldSeconds, &ClocksSnapshot::bufferHeldSeconds);
    visit(Field::recordedSeconds, &ClocksSnapshot::recordedSeconds);
    visit(Field::programFrame, &ClocksSnapshot::programFrame);
    visit(Field::programLiveFrame, &ClocksSnapshot::programLiveFrame);
    visit(Field::delayFrames, &ClocksSnapshot::delayFrames);
    visit(Field::programDate, &ClocksSnapshot::programDate);
    visit(Field::replayFrame, &ClocksSnapshot::replayFrame);
    visit(Field::replayDate, &ClocksSnapshot::replayDate);
    visit(Field::replayOffsetFromLiveSeconds, &ClocksSnapshot::replayOffsetFromLiveSeconds);
    visit(Field::reviewFrame, &ClocksSnapshot::reviewFrame);
    visit(Field::reviewDate, &ClocksSnapshot::reviewDate);
    visit(Field::mediaPosition, &ClocksSnapshot::mediaPosition);
    visit(Field::mediaPreviewPosition, &ClocksSnapshot::mediaPreviewPosition);
    visit(Field::switcherMediaPosition, &ClocksSnapshot::switcherMediaPosition);
    visit(Field::switcherLiveMediaPosition, &ClocksSnapshot::switcherLiveMediaPosition);
    visit(Field::streamElapsedSeconds, &ClocksSnapshot::streamElapsedSeconds);
}

// Optionals differ when one is absent or both are present and unequal; doubles when not
// numerically equal, so a value that is not a number differs from itself.
template <class T>
bool differs(const T& a, const T& b) {
    // With an absent optional on one side and 0 on the other this is true: absent is not zero.
    return !(a == b);
}

}  // namespace

// The visits must number exactly fieldCount: i runs from 0 to 18 with no bounds check here, so a
// twentieth visit needs a larger count in the header too.
const std::array<Field, ClocksSnapshot::fieldCount> allClocksFields = [] {
    std::array<Field, ClocksSnapshot::fieldCount> fields{};
    size_t i = 0;
    forEachField([&](Field f, auto) { fields[i++] = f; });
    return fields;
}();

std::string_view toString(Field field) {
    switch (field) {
        case Field::liveFrame: return "liveFrame";
        case Field::liveDate: return "liveDate";
        case Field::oldestFrame: return "oldestFrame";
        case Field::bufferHeldSeconds: return "bufferHeldSeconds";
        case Field::recordedSeconds: return "recordedSeconds";
        case Field::programFrame: return "programFrame";
        case Field::programLiveFrame: return "programLiveFrame";
        case Field::delayFrames: return "delayFrames";
        case Field::programDate: return "programDate";
        case Field::replayFrame: return "replayFrame";
        case Field::replayDate: return "replayDate";
        case Field::replayOffsetFromLiveSeconds: return "replayOffsetFromLiveSeconds";
        case Field::reviewFrame: return "reviewFrame";
        case Field::reviewDate: return "reviewDate";
        case Field::mediaPosition: return "mediaPosition";
        case Field::mediaPreviewPosition: return "mediaPreviewPosition";
        case Field::switcherMediaPosition: return "switcherMediaPosition";
        case Field::switcherLiveMediaPosition: return "switcherLiveMediaPosition";
        case Field::streamElapsedSeconds: return "streamElapsedSeconds";
    }
    // Reached only by a value outside the enumeration; leaving out a default case lets the
    // compiler warn about a new field without a name.
    return "";
}

std::optional<Field> clocksFieldFromString(std::string_view text) { return fromRawValue(allClocksFields, text); }

// Gives the same set whichever of the two snapshots is the argument.
ClocksSnapshot::FieldSet ClocksSnapshot::changedFields(const ClocksSnapshot& current) const {
    FieldSet changed;
    forEachField([&](Field f, auto member) {
        if (differs(this->*member, current.*member)) changed.insert(f);
    });
    return changed;
}

// The set is computed before anything is copied, since afterwards the two sides would no longer
// differ. Example: with liveFrame going from 100 to 101 and the rest equal, the set is
// {liveFrame}, that one signal runs, then the snapshot signal once.
ClocksSnapshot::FieldSet Clocks::apply(const ClocksSnapshot& next) {
    const ClocksSnapshot::FieldSet changed = next.changedFields(values_);
    if (changed.empty()) return changed;
    forEachField([&](Field f, auto member) {
        if (changed.contains(f)) values_.*member = next.*member;
    });
    // Listeners run once every position is held, so one that reads several sees them together.
    for (Field f : allClocksFields)
        if (changed.contains(f)) changed_[size_t(f)].emit();
    // Comes after the field signals, so a snapshot listener runs when the field listeners have
    // finished.
    anyChanged_.emit();
    return changed;
}

// The field's number is the index into the signals, which works because the enumeration counts up
// from 0 without gaps.
Connection Clocks::connect(Field field, std::function<void()> listener) {
    return changed_[size_t(field)].connect(std::move(listener));
}

Connection Clocks::connectSnapshot(std::function<void()> listener) { return anyChanged_.connect(std::move(listener)); }

std::optional<Clocks::FrameSpan> Clocks::availableRange() const {
    // Oldest 200 with live 500 gives 200 through 500, which is 301 frames; both at 200 give a span
    // of one frame; live 199 gives none.
    if (!values_.liveFrame || !values_.oldestFrame || *values_.liveFrame < *values_.oldestFrame) return std::nullopt;
    return FrameSpan{*values_.oldestFrame, *values_.liveFrame};
}

void Clocks::raiseTimelineDataVersion() {
    // Raised before the signal, so a listener that reads the version sees the new one.
    ++timelineDataVersion_;
    timelineChanged_.emit();
}

Connection Clocks::connectTimelineDataVersion(std::function<void()> listener) {
    return timelineChanged_.connect(std::move(listener));
}

}  // namespace velmorant
