#include "app/UpdateController.h"

#include "base/HTTPClient.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

UpdateController::UpdateController(std::shared_ptr<UpdaterBackend> backend, std::function<bool()> isBusyTest,
                                   std::function<void(const std::string&)> onDeferred)
    : isBusy(std::move(isBusyTest)), onDeferredUpdate_(std::move(onDeferred)), backend_(std::move(backend)) {
    backend_->setDelegate(this);
    if (auto error = backend_->start()) {
        startError_ = *error;
        // A build without an update feed has nothing to check: that is how it was made, not a
        // fault, so it is noted rather than logged as an error at every launch.
        const LogLevel level = backend_->feedURL().empty() ? LogLevel::notice : LogLevel::error;
        AppLog::shared().log(level, LogCategory::app, [&] { return "Updates unavailable: " + *error; });
        return;
    }
    // At every start, so an operator's choice on the settings page lasts until the next start.
    backend_->setAutomaticallyChecksForUpdates(true);
    backend_->setUpdateCheckInterval(checkInterval);
    const std::string host = HTTPClient::host(backend_->feedURL()).value_or("feed");
    AppLog::shared().notice(LogCategory::app, [&] { return "Updates: checking " + host + " hourly"; });
}

UpdateController::~UpdateController() { backend_->setDelegate(nullptr); }

std::optional<UpdateError> UpdateController::mayPerformUpdateCheck(UpdateCheckKind kind) {
    if (kind == UpdateCheckKind::background && busy())
        return UpdateError{std::string(deferredDomain), deferredCode, "Deferred: recording or stream is running"};
    return std::nullopt;
}

void UpdateController::didFinishLoading(size_t items) {
    AppLog::shared().debug(LogCategory::app,
                           [&] { return "Updates: appcast loaded (" + std::to_string(items) + " items)"; });
}

void UpdateController::didAbortWithError(const UpdateError& error) {
    if (error.isNoUpdate()) return;
    AppLog::shared().warning(LogCategory::app, [&] { return "Updates: " + error.description; });
}

void UpdateController::willHandleShowingUpdate(bool handleShowing, const ReleaseNote& update) {
    if (handleShowing) {
        deferredVersion_.reset();
        return;
    }
    deferredVersion_ = update.version;
    AppLog::shared().notice(LogCategory::app, [&] {
        return "Updates: " + update.version + " available; holding until the show is over";
    });
    if (onDeferredUpdate_) onDeferredUpdate_(update.version);
}

}  // namespace velmorant
