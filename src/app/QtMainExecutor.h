#pragma once
// The main thread of the application as engines see it: work posted here runs in the Qt event
// loop of the application object.
#include "base/MainExecutor.h"

namespace velmorant {

class QtMainExecutor final : public MainExecutor {
public:
    void post(std::function<void()> work) override;
    /// The one executor of the process.
    static QtMainExecutor& shared();
};

}  // namespace velmorant
