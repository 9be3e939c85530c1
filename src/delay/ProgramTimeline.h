#pragma once
// The edit list of one recording series as the delayed Program sees it: the applied decisions
// in order, a redo stack, and what they add up to (removed ranges and cut points).
//
// Every operation may be called from any thread and holds the lock for its own duration. The
// delay engine asks `nextKept`, `previousKept` and `removedFrames(in)` twice per frame, possibly
// while holding its own status lock (this lock is always the inner one): those queries binary
// search the sorted removed ranges and never allocate. No log call and no callback is made
// while the lock is held.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "base/FrameRange.h"
#include "base/Json.h"
#include "capture/FrameRate.h"
#include "delay/EditDecision.h"
#include "delay/TimelineMapper.h"

namespace velmorant {

class ProgramTimeline {
public:
    using ChangeHandler = std::function<void(const std::vector<EditDecision>&)>;
    using DateSource = std::function<Date()>;

    /// `now` dates the cut points this timeline makes (the system clock when empty).
    explicit ProgramTimeline(FrameRate frameRate, DateSource now = {});
    ProgramTimeline(const ProgramTimeline&) = delete;
    ProgramTimeline& operator=(const ProgramTimeline&) = delete;

    /// The series frame rate; only used to state durations in log lines.
    FrameRate frameRate() const { return frameRate_; }

    /// A copy of the applied decisions, oldest first.
    std::vector<EditDecision> edits() const;
    int64_t editCount() const;

    /// Appends an operator decision and empties the redo stack.
    void apply(EditDecision decision);
    /// Appends a system decision; the redo stack is kept, so an operator's redo survives.
    void applyAutomatic(EditDecision decision);
    /// Sets a cut point ("Blade") at a frame; none when there already is one there.
    std::optional<EditDecision> cut(int64_t at);
    /// Takes back the newest operator decision (automatic ones stay) onto the redo stack.
    std::optional<EditDecision> undo();
    /// Re-applies the newest undone decision. With `notBefore`, a removal or restore is trimmed
    /// to start there, or dropped for good when all of it has aired since.
    std::optional<EditDecision> redo(std::optional<int64_t> notBefore = std::nullopt);
    std::optional<EditDecision> undoTarget() const;
    std::optional<EditDecision> redoTarget() const;
    bool canUndo() const;
    bool canRedo() const;

    /// Total length of all removed ranges.
    int64_t removedFrames() const;
    /// Removed frames inside the closed range `in`.
    int64_t removedFrames(FrameRange in) const;
    bool isRemoved(int64_t frame) const;
    /// The first frame at or after `from` that airs.
    int64_t nextKept(int64_t from) const;
    /// The last frame at or before `from` that airs.
    int64_t previousKept(int64_t from) const;
    /// Sorted, non-empty, disjoint and never touching.
    std::vector<HalfOpenFrameRange> removedRanges() const;
    /// Sorted ascending, without repeats.
    std::vector<int64_t> cutPoints() const;
    TimelineMapper mapper(FrameRange isoRange) const;

    /// Saves "edits.json" into `to`; a failure is logged, never thrown.
    void write(const std::filesystem::path& to) const;

    /// Called with a copy of the decisions after every apply, automatic apply, undo and
    /// redo, on the thread that made the change, once the lock is released.
    void setOnChange(ChangeHandler onChange);

private:
    struct Notification {
        ChangeHandler handler;
        std::vector<EditDecision> decisions;
        void send() const {
            if (handler) handler(decisions);
        }
    };

    void append(EditDecision decision, bool automatic);
    void rebuildLocked();
    Notification notificationLocked() const;
    void logApplied(const EditDecision& decision, bool automatic) const;

    const FrameRate frameRate_;
    const DateSource now_;

    mutable std::mutex lock_;
    std::vector<EditDecision> decisions_;
    std::vector<EditDecision> undone_;
    ChangeHandler onChange_;
    // Derived from `decisions_` as a whole by `rebuildLocked`.
    std::vector<HalfOpenFrameRange> removedRanges_;
    std::vector<int64_t> cutPoints_;
    int64_t removedTotal_ = 0;
    std::optional<size_t> undoIndex_;  // newest decision that is not automatic
};

}  // namespace velmorant
