#pragma once
// Adopted by inputs that must know whether they are shown (the media player input, the
// replay input): told when they start and stop being shown.
namespace velmorant {

class SwitcherLiveAware {
public:
    virtual ~SwitcherLiveAware() = default;
    /// Going on air, or starting to be shown by a transition.
    virtual void switcherWillShow() = 0;
    /// No longer shown.
    virtual void switcherDidHide() = 0;
};

}  // namespace velmorant
