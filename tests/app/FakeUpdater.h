#pragma once
// An updater that only records what it is told; its answers are set by the test.
#include <functional>
#include <optional>
#include <string>

#include "app/UpdaterBackend.h"

namespace velmorant::test {

class FakeUpdater final : public UpdaterBackend {
public:
    std::optional<std::string> startError;
    std::string feed = "https://updates.example.com/feed.json";
    bool automatic = false;
    double interval = 0;
    int userChecks = 0;
    std::optional<Date> lastCheck;
    /// Runs inside the operator's check, as an updater that answers at once would.
    std::function<void()> duringCheck;

    std::optional<std::string> start() override { return startError; }
    bool automaticallyChecksForUpdates() const override { return automatic; }
    void setAutomaticallyChecksForUpdates(bool on) override { automatic = on; }
    void setUpdateCheckInterval(double seconds) override { interval = seconds; }
    std::string feedURL() const override { return feed; }
    std::optional<Date> lastUpdateCheckDate() const override { return lastCheck; }
    void checkForUpdates() override {
        ++userChecks;
        if (duringCheck) duringCheck();
    }
    UpdaterDelegate* delegate() const { return delegate_; }
};

}  // namespace velmorant::test
