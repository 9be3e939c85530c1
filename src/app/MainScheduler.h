#pragma once
// The main-thread scheduler of the Qt event loop; the interface and the manual clock of the
// tests live in base.
#include "base/MainScheduler.h"

namespace velmorant {

/// Timers of the Qt event loop of the application object.
class QtMainScheduler final : public MainScheduler {
public:
    std::unique_ptr<ScheduledWork> after(double seconds, std::function<void()> work) override;
    /// A coarse repeating QTimer.
    std::unique_ptr<ScheduledWork> every(double seconds, std::function<void()> work) override;
    static QtMainScheduler& shared();
};

}  // namespace velmorant
