#pragma once
// Pure functions over the edit list's cut points, removed ranges and decisions, shared by the
// timeline's drawing and its spoken summary. Frames are recorded-timeline frame numbers.
#include <cstdint>
#include <optional>
#include <vector>

#include "base/FrameRange.h"
#include "delay/EditDecision.h"

namespace velmorant::TimelineCuts {

/// The stretches removed by automatic edits that touch `window`, in the decisions' order,
/// neither merged nor sorted. An edit whose end lies before its start counts as the empty
/// stretch at its start.
std::vector<HalfOpenFrameRange> automaticRanges(const std::vector<EditDecision>& decisions, FrameRange window);

/// Whether `range` was removed entirely by automatic edits: the overlaps of every automatic
/// stretch with it (overlapping stretches each count) add up to at least its length. Never with
/// no automatic stretch at all.
bool isAutomatic(HalfOpenFrameRange range, const std::vector<HalfOpenFrameRange>& automatic);

/// The stretch between the edit boundaries around `frame`: from the latest cut or removal end at
/// or before it to the earliest cut or removal start after it (0 and `end` + 1 where one side has
/// none); none without any boundary or when the stretch is empty.
std::optional<HalfOpenFrameRange> segment(int64_t frame, const std::vector<int64_t>& cuts,
                                          const std::vector<HalfOpenFrameRange>& removed, int64_t end);

}  // namespace velmorant::TimelineCuts
