#pragma once
// The application's updater on this platform: reads a JSON feed of releases (shaped like the
// release notes file) over HTTP(S) through the shared libcurl client, at launch and every
// interval while automatic checks are on, and when the operator asks. The newest release above
// the installed version is the update; it is shown (its version and notes) or, when the
// controller says so, left to the application. It never downloads or installs anything.
// Main thread, except the transfer, which runs on a worker thread of its own.
#include <functional>
#include <memory>
#include <thread>

#include "app/MainScheduler.h"
#include "app/UpdaterBackend.h"
#include "base/HTTPClient.h"
#include "base/MainExecutor.h"

namespace velmorant {

class FeedUpdaterBackend final : public UpdaterBackend {
public:
    struct Environment {
        std::string feedURL;
        std::string installedVersion;
        /// Times the launch check and the repeating checks. Must outlive the backend.
        MainScheduler* scheduler = nullptr;
        /// Where the feed's answer is handled. Must outlive the backend.
        MainExecutor* mainExecutor = nullptr;
        /// Shows an update to the operator; returns when the operator is done with it.
        std::function<void(const ReleaseNote& update)> present;
        HTTPOptions transfer = defaultTransfer();
    };
    /// Time-outs for a small file: a check never hangs for long.
    static HTTPOptions defaultTransfer();
    /// The largest feed read.
    static constexpr size_t maxFeedBytes = 1 << 20;

    explicit FeedUpdaterBackend(Environment environment);
    ~FeedUpdaterBackend() override;

    std::optional<std::string> start() override;
    bool automaticallyChecksForUpdates() const override { return automatic_; }
    void setAutomaticallyChecksForUpdates(bool on) override;
    void setUpdateCheckInterval(double seconds) override;
    std::string feedURL() const override { return environment_.feedURL; }
    std::optional<Date> lastUpdateCheckDate() const override { return lastCheck_; }
    void checkForUpdates() override { check(UpdateCheckKind::userInitiated); }

    /// A transfer is under way.
    bool isChecking() const { return checking_; }

private:
    void check(UpdateCheckKind kind);
    void finish(UpdateCheckKind kind, const std::optional<HTTPBody>& answer, const std::string& failure);
    void reschedule();

    Environment environment_;
    bool started_ = false;
    bool automatic_ = false;
    double interval_ = 3600;
    bool checking_ = false;
    std::optional<Date> lastCheck_;
    std::unique_ptr<ScheduledWork> launchCheck_, repeatingCheck_;
    std::shared_ptr<FeedUpdaterBackend*> alive_;
    std::jthread transfer_;
};

}  // namespace velmorant
