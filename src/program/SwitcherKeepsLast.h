#pragma once
// Marks devices that the switcher keeps at the end of its inputs and does not count toward its
// limit of inputs (the replay input).
namespace velmorant {

class SwitcherKeepsLast {
public:
    virtual ~SwitcherKeepsLast() = default;
};

}  // namespace velmorant
