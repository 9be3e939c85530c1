#pragma once
// What a T-bar does with the pointer and the switcher: a press asks the switcher for a manual
// transition; while it holds one every position goes to the switcher; letting go sends the last
// position once more and releases, and the knob goes home. A change that is no drag (keys,
// assistive tools) moves nothing and puts the knob back at 0. A control that goes away or loses
// the pointer mid-drag releases what it holds, so the switcher is never left half-mixed.
#include <functional>
#include <string>

namespace velmorant {

class TBarDrag {
public:
    struct Actions {
        /// Asks for a manual transition; false when refused (the model says why).
        std::function<bool()> begin;
        /// The position, 0 all Live to 1 all Preview; skipped by the caller without engines.
        std::function<void(double)> setPosition;
        std::function<void()> release;
    };

    explicit TBarDrag(Actions actions) : actions_(std::move(actions)) {}

    void pointerDown();
    /// A position from the pointer, clamped to 0…1; one that is no number is ignored.
    void pointerMoved(double position);
    void pointerUp();
    /// A change that is no drag: drives nothing; the knob goes back to 0 unless a drag runs.
    void assistiveChange(double position);
    /// The control goes away, hides or loses the pointer: a held transition is released from
    /// its last position, and the knob goes home.
    void abandon();

    double position() const { return position_; }
    bool holding() const { return holding_; }
    bool dragging() const { return dragging_; }

    /// "37 percent" for 0.375: the position in whole percent, cut toward zero.
    static std::string accessibilityValue(double position);

private:
    void finish();

    Actions actions_;
    double position_ = 0;
    bool holding_ = false;
    bool dragging_ = false;
};

}  // namespace velmorant
