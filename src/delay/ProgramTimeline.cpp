#include "delay/ProgramTimeline.h"

#include <algorithm>
#include <limits>
#include <queue>

#include <fmt/format.h>

#include "delay/EditListFile.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {

constexpr int64_t int64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t int64Min = std::numeric_limits<int64_t>::min();

/// Frame numbers come from files too; sums of lengths are taken wide and clamped so that no
/// range, however absurd, overflows.
int64_t clampedToInt64(__int128 value) {
    return value > __int128(int64Max) ? int64Max : int64_t(value);
}

bool changesFrames(const EditDecision& d) {
    auto kind = d.action.kind();
    return (kind == EditAction::Kind::remove || kind == EditAction::Kind::keep) && d.sourceStart < d.sourceEnd;
}

/// The removed ranges of a decision list. A frame's fate is decided by the newest removal or
/// restore that covers it, which is what applying them in list order amounts to; a sweep over
/// the range borders with the newest covering decision on top of a heap finds it for every
/// stretch between borders in O(n log n), whatever the mix of removals and restores.
std::vector<HalfOpenFrameRange> removedRangesOf(const std::vector<EditDecision>& decisions) {
    struct Border {
        int64_t frame;
        uint32_t decision;
        bool opens;
    };
    std::vector<Border> borders;
    for (size_t i = 0; i < decisions.size(); ++i) {
        const auto& d = decisions[i];
        if (!changesFrames(d)) continue;
        borders.push_back({d.sourceStart, uint32_t(i), true});
        borders.push_back({d.sourceEnd, uint32_t(i), false});
    }
    std::sort(borders.begin(), borders.end(), [](const Border& x, const Border& y) { return x.frame < y.frame; });

    std::vector<HalfOpenFrameRange> removed;
    std::priority_queue<uint32_t> covering;  // newest decision on top
    std::vector<char> closed(decisions.size(), 0);
    size_t i = 0;
    while (i < borders.size()) {
        const int64_t frame = borders[i].frame;
        for (; i < borders.size() && borders[i].frame == frame; ++i) {
            if (borders[i].opens) covering.push(borders[i].decision);
            else closed[borders[i].decision] = 1;
        }
        while (!covering.empty() && closed[covering.top()]) covering.pop();
        if (i == borders.size() || covering.empty()) continue;
        if (decisions[covering.top()].action.kind() != EditAction::Kind::remove) continue;
        const int64_t next = borders[i].frame;
        if (!removed.empty() && removed.back().upperBound == frame) removed.back().upperBound = next;  // touching: join
        else removed.push_back({frame, next});
    }
    return removed;
}

/// The last removed range that starts at or before `frame`, or `ranges.end()`.
std::vector<HalfOpenFrameRange>::const_iterator lastStartingAtOrBefore(const std::vector<HalfOpenFrameRange>& ranges,
                                                               int64_t frame) {
    auto it = std::upper_bound(ranges.begin(), ranges.end(), frame,
                               [](int64_t f, const HalfOpenFrameRange& r) { return f < r.lowerBound; });
    return it == ranges.begin() ? ranges.end() : std::prev(it);
}

double lengthOf(const EditDecision& d) {
    return double(std::max<__int128>(0, __int128(d.sourceEnd) - d.sourceStart));
}

}  // namespace

ProgramTimeline::ProgramTimeline(FrameRate frameRate, DateSource now)
    : frameRate_(frameRate), now_(now ? std::move(now) : DateSource([] { return std::chrono::system_clock::now(); })) {}

void ProgramTimeline::rebuildLocked() {
    removedRanges_ = removedRangesOf(decisions_);
    __int128 total = 0;
    for (const auto& r : removedRanges_) total += __int128(r.upperBound) - r.lowerBound;
    removedTotal_ = clampedToInt64(total);

    cutPoints_.clear();
    for (const auto& d : decisions_)
        if (d.action.kind() == EditAction::Kind::cut) cutPoints_.push_back(d.sourceStart);
    std::sort(cutPoints_.begin(), cutPoints_.end());
    cutPoints_.erase(std::unique(cutPoints_.begin(), cutPoints_.end()), cutPoints_.end());

    undoIndex_.reset();
    for (size_t i = decisions_.size(); i-- > 0;)
        if (!decisions_[i].isAutomatic) {
            undoIndex_ = i;
            break;
        }
}

ProgramTimeline::Notification ProgramTimeline::notificationLocked() const {
    // The copy is only worth making when someone listens.
    return onChange_ ? Notification{onChange_, decisions_} : Notification{};
}

void ProgramTimeline::logApplied(const EditDecision& d, bool automatic) const {
    AppLog::shared().notice(LogCategory::replay, [&] {
        if (automatic)
            return fmt::format("Program edit (automatic): {} frames {}\u2013{} \u2014 {}", d.action.logWord(),
                               d.sourceStart, d.sourceEnd, d.reason);
        return fmt::format("Program edit: {} frames {}\u2013{} ({:.2f} s) \u2014 {}", d.action.logWord(),
                           d.sourceStart, d.sourceEnd, frameRate_.seconds(1) * lengthOf(d), d.reason);
    });
}

std::vector<EditDecision> ProgramTimeline::edits() const {
    std::lock_guard guard(lock_);
    return decisions_;
}

int64_t ProgramTimeline::editCount() const {
    std::lock_guard guard(lock_);
    return int64_t(decisions_.size());
}

void ProgramTimeline::apply(EditDecision decision) { append(std::move(decision), false); }

void ProgramTimeline::applyAutomatic(EditDecision decision) { append(std::move(decision), true); }

void ProgramTimeline::append(EditDecision decision, bool automatic) {
    Notification notification;
    {
        std::lock_guard guard(lock_);
        decisions_.push_back(decision);
        if (!automatic) undone_.clear();  // an operator's redo survives automatic edits
        rebuildLocked();
        notification = notificationLocked();
    }
    logApplied(decision, automatic);
    notification.send();
}

std::optional<EditDecision> ProgramTimeline::cut(int64_t at) {
    Notification notification;
    EditDecision decision;
    {
        // The test and the append happen under one hold, so two cuts at one frame make one point.
        std::lock_guard guard(lock_);
        if (std::binary_search(cutPoints_.begin(), cutPoints_.end(), at)) return std::nullopt;
        decision = EditDecision{Uuid::random(), at, at, EditAction::cut(), "Blade", now_(), false};
        decisions_.push_back(decision);
        undone_.clear();
        rebuildLocked();
        notification = notificationLocked();
    }
    logApplied(decision, false);
    notification.send();
    return decision;
}

std::optional<EditDecision> ProgramTimeline::undo() {
    Notification notification;
    EditDecision decision;
    {
        std::lock_guard guard(lock_);
        if (!undoIndex_) return std::nullopt;
        decision = decisions_[*undoIndex_];
        decisions_.erase(decisions_.begin() + std::ptrdiff_t(*undoIndex_));
        undone_.push_back(decision);
        rebuildLocked();
        notification = notificationLocked();
    }
    AppLog::shared().notice(LogCategory::replay, [&] { return "Program edit undone: " + decision.reason; });
    notification.send();
    return decision;
}

std::optional<EditDecision> ProgramTimeline::redo(std::optional<int64_t> notBefore) {
    Notification notification;
    EditDecision decision;
    bool skipped = false;
    {
        std::lock_guard guard(lock_);
        if (undone_.empty()) return std::nullopt;
        decision = std::move(undone_.back());
        undone_.pop_back();
        auto kind = decision.action.kind();
        if (notBefore && (kind == EditAction::Kind::remove || kind == EditAction::Kind::keep) &&
            decision.sourceStart < *notBefore) {
            if (decision.sourceEnd <= *notBefore) skipped = true;
            else decision.sourceStart = *notBefore;
        }
        if (!skipped) {
            decisions_.push_back(decision);
            rebuildLocked();
            notification = notificationLocked();
        }
    }
    if (skipped) {
        AppLog::shared().notice(LogCategory::replay,
                                [&] { return "Redo skipped: " + decision.reason + " has aired since"; });
        return std::nullopt;
    }
    notification.send();
    return decision;
}

std::optional<EditDecision> ProgramTimeline::undoTarget() const {
    std::lock_guard guard(lock_);
    if (!undoIndex_) return std::nullopt;
    return decisions_[*undoIndex_];
}

std::optional<EditDecision> ProgramTimeline::redoTarget() const {
    std::lock_guard guard(lock_);
    if (undone_.empty()) return std::nullopt;
    return undone_.back();
}

bool ProgramTimeline::canUndo() const {
    std::lock_guard guard(lock_);
    return undoIndex_.has_value();
}

bool ProgramTimeline::canRedo() const {
    std::lock_guard guard(lock_);
    return !undone_.empty();
}

int64_t ProgramTimeline::removedFrames() const {
    std::lock_guard guard(lock_);
    return removedTotal_;
}

// The queries below find the one range that can matter by binary search. The ranges are
// sorted, disjoint and never touch, so a walk over all of them (jumping to the end of a range
// that holds the frame) can never move twice: the result is the same.

int64_t ProgramTimeline::removedFrames(FrameRange in) const {
    const int64_t a = in.lowerBound, b = in.upperBound;
    if (a > b) return 0;
    std::lock_guard guard(lock_);
    // First range that ends after `a`: ranges are disjoint, so ends are sorted too.
    auto it = std::upper_bound(removedRanges_.begin(), removedRanges_.end(), a,
                               [](int64_t f, const HalfOpenFrameRange& r) { return f < r.upperBound; });
    __int128 total = 0;
    for (; it != removedRanges_.end() && it->lowerBound <= b; ++it)
        total += __int128(std::min(it->upperBound - 1, b)) - std::max(it->lowerBound, a) + 1;
    return clampedToInt64(total);
}

bool ProgramTimeline::isRemoved(int64_t frame) const {
    std::lock_guard guard(lock_);
    auto it = lastStartingAtOrBefore(removedRanges_, frame);
    return it != removedRanges_.end() && frame < it->upperBound;
}

int64_t ProgramTimeline::nextKept(int64_t from) const {
    std::lock_guard guard(lock_);
    auto it = lastStartingAtOrBefore(removedRanges_, from);
    return it != removedRanges_.end() && from <= it->upperBound ? it->upperBound : from;
}

int64_t ProgramTimeline::previousKept(int64_t from) const {
    std::lock_guard guard(lock_);
    auto it = lastStartingAtOrBefore(removedRanges_, from);
    if (it == removedRanges_.end() || from >= it->upperBound) return from;
    return it->lowerBound == int64Min ? int64Min : it->lowerBound - 1;  // nothing airs before the first frame number
}

std::vector<HalfOpenFrameRange> ProgramTimeline::removedRanges() const {
    std::lock_guard guard(lock_);
    return removedRanges_;
}

std::vector<int64_t> ProgramTimeline::cutPoints() const {
    std::lock_guard guard(lock_);
    return cutPoints_;
}

TimelineMapper ProgramTimeline::mapper(FrameRange isoRange) const {
    std::vector<HalfOpenFrameRange> removed;
    std::vector<int64_t> cuts;
    {
        std::lock_guard guard(lock_);
        removed = removedRanges_;
        cuts = cutPoints_;
    }
    return TimelineMapper(isoRange, removed, cuts);
}

void ProgramTimeline::write(const std::filesystem::path& to) const {
    auto decisions = edits();
    try {
        EditListFile::write(decisions, to);
    } catch (const std::exception& e) {
        AppLog::shared().error(LogCategory::storage,
                               [&] { return fmt::format("Cannot save the edit list: {}", e.what()); });
    }
}

void ProgramTimeline::setOnChange(ChangeHandler onChange) {
    std::lock_guard guard(lock_);
    onChange_ = std::move(onChange);
}

}  // namespace velmorant
