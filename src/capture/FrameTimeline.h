#pragma once
// The numbering of one recording series: which frame number each picture gets, and its date.
// Created by the capture session when a series begins and shared (by reference) with its sinks,
// which may keep it but read nothing from it. Only the owning session's queue writes it.
#include <cstdint>
#include <optional>

#include "base/Json.h"
#include "base/MediaTime.h"
#include "capture/FrameRate.h"

namespace velmorant {

class FrameTimeline {
public:
    /// Where `place` put a picture.
    struct Placement {
        enum class Kind {
            next,       // right after the last placed picture
            gap,        // after `missingFrames` (at least 1) frame numbers that got no picture
            duplicate,  // at or before the last picture's time; it still gets the next number
        };
        int64_t index = 0;
        Kind kind = Kind::next;
        int64_t missingFrames = 0;

        bool operator==(const Placement&) const = default;
    };

    /// A new series timeline: anchor frame 0, no anchor stream time, nothing placed yet.
    FrameTimeline(FrameRate frameRate, MediaTime startHostTime, Date startDate);

    const FrameRate frameRate;
    /// Host time of the series' first picture.
    const MediaTime startHostTime;
    /// Wall-clock date at the series start; frame N is dated N frame durations later.
    const Date startDate;
    int64_t anchorFrame = 0;
    /// Stream time that `anchorFrame` corresponds to; absent until the first picture and after
    /// the session cleared it (restart, resume, switch into the switcher), so that the next
    /// picture is placed by the host clock.
    std::optional<MediaTime> anchorStreamTime;
    /// Index of the last placed picture, −1 before the first.
    int64_t lastFrame = -1;
    /// Host time of the last placed picture; absent before the first.
    std::optional<MediaTime> lastHostTime;

    /// Numbers one picture. Every call returns an index at least one higher than the last.
    Placement place(const MediaTime& streamTime, const MediaTime& hostTime);
    /// The frame number the host clock gives `hostTime` (rounded half away from zero), but at
    /// least `lastFrame` + 1: for the first picture counted from `startHostTime`, after that
    /// from the last placed picture and its host time. Counting from the last picture keeps a
    /// stream clock that ran slower or faster than the host clock (a device that fell behind,
    /// or drift over hours) from turning into a jump of frame numbers when the next picture is
    /// placed by the host clock; only the time that really passed becomes a gap.
    int64_t hostClockIndex(const MediaTime& hostTime) const;
    /// `startDate` plus `frameIndex` frame durations.
    Date date(int64_t frameIndex) const;
    /// The time of `frameIndex` counted from the series start (frame 0 at time 0).
    MediaTime time(int64_t frameIndex) const { return frameRate.time(frameIndex); }
};

}  // namespace velmorant
