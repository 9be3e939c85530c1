#pragma once
// The Program window's placement with no window behind it: it opens wherever the placement
// chooses a display, so the choice, the bookkeeping and the displays' changes are tested alone.
#include "ui/outputs/model/OutputWindowPlacement.h"

namespace velmorant::test {

class WindowlessOutputWindow final : public OutputWindowPlacement {
public:
    using OutputWindowPlacement::OutputWindowPlacement;
    ~WindowlessOutputWindow() override { closeForGood(); }

private:
    bool open(const DisplayInfo&) override { return true; }
    void close() override {}
};

}  // namespace velmorant::test
