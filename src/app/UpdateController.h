#pragma once
// The software-update controller as start-up makes it: told when the show is running (updates
// then wait) and where to report an update put off until after the show. Checking for and
// offering updates come with the updater itself.
#include <functional>
#include <string>

namespace velmorant {

class UpdateController {
public:
    UpdateController(std::function<bool()> isBusy, std::function<void(const std::string& version)> onDeferredUpdate)
        : isBusy_(std::move(isBusy)), onDeferredUpdate_(std::move(onDeferredUpdate)) {}

    /// True while the show runs: background checks are refused then.
    bool isBusy() const { return isBusy_ && isBusy_(); }
    /// Reports an update of `version` held back until after the show.
    void deferUpdate(const std::string& version) const {
        if (onDeferredUpdate_) onDeferredUpdate_(version);
    }

private:
    std::function<bool()> isBusy_;
    std::function<void(const std::string&)> onDeferredUpdate_;
};

}  // namespace velmorant
