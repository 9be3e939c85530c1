#pragma once
// The software-update controller: owns the updater and answers its questions. While the show
// runs (`isBusy`), scheduled checks are refused and an update found anyway is not shown but
// reported to the handler given at construction, to be offered after the show. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/UpdaterBackend.h"

namespace velmorant {

class UpdateController final : public UpdaterDelegate {
public:
    static constexpr double checkInterval = 3600;
    static constexpr std::string_view deferredDomain = "Velmorant.Updates";
    static constexpr int deferredCode = 1;

    /// Starts `backend`: on success automatic checks are on, hourly; on failure the reason is
    /// kept in `startError` and nothing is retried. `onDeferredUpdate` is told the version of an
    /// update held back until after the show.
    explicit UpdateController(std::shared_ptr<UpdaterBackend> backend, std::function<bool()> isBusy = {},
                              std::function<void(const std::string& version)> onDeferredUpdate = {});
    ~UpdateController() override;
    UpdateController(const UpdateController&) = delete;
    UpdateController& operator=(const UpdateController&) = delete;

    /// True while the show runs; unset: never busy.
    std::function<bool()> isBusy;

    UpdaterBackend& updater() const { return *backend_; }
    const std::optional<std::string>& startError() const { return startError_; }
    /// The version held back in the updater's current cycle.
    const std::optional<std::string>& deferredVersion() const { return deferredVersion_; }
    /// The operator's check (settings page, Help menu).
    void checkForUpdates() { backend_->checkForUpdates(); }

    // Answers to the updater.
    std::optional<UpdateError> mayPerformUpdateCheck(UpdateCheckKind kind) override;
    void didFinishLoading(size_t items) override;
    void didAbortWithError(const UpdateError& error) override;
    bool shouldHandleShowingScheduledUpdate() override { return !busy(); }
    void willHandleShowingUpdate(bool handleShowing, const ReleaseNote& update) override;
    void willFinishUpdateSession() override { deferredVersion_.reset(); }

private:
    bool busy() const { return isBusy && isBusy(); }

    std::function<void(const std::string& version)> onDeferredUpdate_;
    std::shared_ptr<UpdaterBackend> backend_;
    std::optional<std::string> startError_;
    std::optional<std::string> deferredVersion_;
};

}  // namespace velmorant
