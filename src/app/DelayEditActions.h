#pragma once
// The rules of cutting material out of the delayed Program before it airs, as plain functions
// of the values they read: the edit selection, removal reasons, trims of a removal, blades and
// snapping, and the start of a cut preview. `AppState` gathers the values and acts.
//
// Frame numbers are recorded frames of the current series; a selection and a removal are
// half-open (the end is the first frame after).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/InterfaceRecords.h"
#include "base/FrameRange.h"
#include "capture/FrameRate.h"
#include "delay/TimelineMapper.h"
#include "replay/ReplayMarker.h"

namespace velmorant::DelayEditActions {

/// The edit selection's two ends as the operator set them; not necessarily a selection.
struct EditPoints {
    std::optional<int64_t> in, out;
    bool operator==(const EditPoints&) const = default;
};

/// In and Out make a selection only when both are set and In comes before Out.
std::optional<HalfOpenFrameRange> selection(const EditPoints& points);
/// In at `cursor`; an Out at or before it is dropped.
EditPoints withIn(EditPoints points, int64_t cursor);
/// Out after `cursor` (the cursor's frame is kept); an In at or after that end is dropped.
EditPoints withOut(EditPoints points, int64_t cursor);
/// The selection between two frames given in either order; none when they are equal.
std::optional<EditPoints> rangeBetween(int64_t a, int64_t b);
/// The kept segment holding `frame`; none when a removal covers it or no segment holds it.
std::optional<HalfOpenFrameRange> keptSegment(const TimelineMapper& mapper, int64_t frame);

/// The reason written with a removal: the given one, else the typed one; "Removed" when empty.
std::string removalReason(const std::optional<std::string>& given, const std::string& typed);
/// A ripple delete's reason: the typed one, else "Ripple delete".
std::string rippleDeleteReason(const std::string& typed);
/// The reason both sides of a trim write.
inline constexpr const char* trimReason = "Trimmed";

/// What a trim changes on the edit list: frames put back or frames removed.
struct TrimStep {
    enum class Kind { restore, remove };
    Kind kind = Kind::restore;
    HalfOpenFrameRange range;
    bool operator==(const TrimStep&) const = default;
};
/// Moves `edge` of `removal` to `to`, never over what Program has reached (`program`) nor past
/// the frame after live; none when nothing changes or there is no Program frame.
std::optional<TrimStep> trimStep(HalfOpenFrameRange removal, CutEdge edge, int64_t to, std::optional<int64_t> program,
                                 std::optional<int64_t> live);

/// A blade lands only ahead of the Program frame.
bool bladeIsAhead(std::optional<int64_t> program, int64_t frame);
/// The frame of the marker nearest `frame` (the earlier one in the list on a tie) when it is
/// less than 4 frames away.
std::optional<int64_t> markerSnap(const std::vector<ReplayMarker>& markers, int64_t frame);
/// How far a cut looks for a quiet frame: trunc(fps × 0.15); 0 (no snapping) for a rate with
/// a field that is not positive.
int64_t quietSnapWindow(const FrameRate& rate);

/// Where a cut preview starts: two seconds before `in`, not before the oldest frame (0 when
/// unknown) while the delay publishes its live frame, else not before 0.
int64_t previewStart(int64_t in, const FrameRate& rate, std::optional<int64_t> oldest,
                     std::optional<int64_t> programLive);

}  // namespace velmorant::DelayEditActions
