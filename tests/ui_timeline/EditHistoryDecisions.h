#pragma once
// The edit decisions the edit history's tests list, at 25 frames per second.
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "base/Uuid.h"
#include "capture/FrameRate.h"
#include "delay/EditDecision.h"

namespace velmorant::test {

inline EditDecision decision(EditAction action, int64_t start, int64_t end, std::string reason) {
    EditDecision edit;
    edit.id = Uuid::random();
    edit.action = action;
    edit.sourceStart = start;
    edit.sourceEnd = end;
    edit.reason = std::move(reason);
    edit.createdAt = Date{} + std::chrono::hours(1000);
    return edit;
}

inline const FrameRate rate25{1, 25};

}  // namespace velmorant::test
