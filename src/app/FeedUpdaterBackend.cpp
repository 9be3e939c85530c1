/*
 * Runs one update check at a time: check starts a worker thread that fetches the feed, and the
 * worker posts its result to the main executor, where finish parses it and reports to the
 * delegate. The started, checking and schedule state is touched only on the main thread. start
 * must succeed before any check runs.
 */
#include "app/FeedUpdaterBackend.h"

namespace velmorant {

HTTPOptions FeedUpdaterBackend::defaultTransfer() {
    HTTPOptions options;
    options.connectTimeoutSeconds = 15;
    options.stallSeconds = 20;
    options.timeoutSeconds = 60;
    options.maxRedirects = 3;
    return options;
}

FeedUpdaterBackend::FeedUpdaterBackend(Environment environment)
    : environment_(std::move(environment)), alive_(std::make_shared<FeedUpdaterBackend*>(this)) {}

// Dropping alive_ first makes posted answers fail their lock. The join then ensures that the
// worker no longer uses the executor once the backend is gone.
FeedUpdaterBackend::~FeedUpdaterBackend() {
    // Answers still on their way to the main thread find nothing.
    alive_.reset();
    if (transfer_.joinable()) {
        transfer_.request_stop();
        transfer_.join();
    }
}

std::optional<std::string> FeedUpdaterBackend::start() {
    if (environment_.feedURL.empty()) return "No update feed is set.";
    started_ = true;
    reschedule();
    return std::nullopt;
}

void FeedUpdaterBackend::setAutomaticallyChecksForUpdates(bool on) {
    automatic_ = on;
    reschedule();
}

void FeedUpdaterBackend::setUpdateCheckInterval(double seconds) {
    // Written as a negation so that NaN is rejected along with zero and negative values.
    if (!(seconds > 0)) return;
    interval_ = seconds;
    reschedule();
}

// Each call replaces the repeating timer, so changing a setting restarts the full interval.
// Switching automatic checks off also cancels a pending launch check, which lets a later switch-on
// schedule it again if no check has run.
void FeedUpdaterBackend::reschedule() {
    repeatingCheck_.reset();
    if (!started_ || !automatic_ || !environment_.scheduler) {
        launchCheck_.reset();
        return;
    }
    // The first scheduled check comes right after launch, then one every interval.
    if (!launchCheck_ && !lastCheck_)
        launchCheck_ = environment_.scheduler->after(0, [this] { check(UpdateCheckKind::background); });
    repeatingCheck_ = environment_.scheduler->every(interval_, [this] { check(UpdateCheckKind::background); });
}

void FeedUpdaterBackend::check(UpdateCheckKind kind) {
    if (!started_ || checking_ || !delegate_) return;
    // A true result here ends the check before any state changes, so it does not count as the last
    // check.
    if (delegate_->mayPerformUpdateCheck(kind)) return;
    checking_ = true;
    // Recorded at the start, so a failed transfer counts as a check too.
    lastCheck_ = std::chrono::system_clock::now();
    // checking_ is cleared only by finish, so the earlier worker has already posted its answer and
    // this wait is short.
    if (transfer_.joinable()) transfer_.join();
    HTTPOptions options = environment_.transfer;
    std::weak_ptr<FeedUpdaterBackend*> alive = alive_;
    transfer_ = std::jthread([url = environment_.feedURL, options, alive, kind, main = environment_.mainExecutor](
                                 std::stop_token stop) mutable {
        options.stop = stop;
        std::optional<HTTPBody> answer;
        std::string failure;
        // An exception leaving the thread function would terminate the process, so the failure
        // travels as text beside an empty answer.
        try {
            answer = HTTPClient::fetch(url, maxFeedBytes, options);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        main->post([alive, kind, answer = std::move(answer), failure] {
            if (auto self = alive.lock()) (*self)->finish(kind, answer, failure);
        });
    });
}

void FeedUpdaterBackend::finish(UpdateCheckKind kind, const std::optional<HTTPBody>& answer,
                                const std::string& failure) {
    // Cleared before every early return; otherwise one failed check would block all later ones.
    checking_ = false;
    if (!delegate_) return;
    const std::string domain(UpdateError::updaterDomain);
    if (!answer) {
        delegate_->didAbortWithError({domain, 2, "The update feed could not be read: " + failure});
        return;
    }
    if (answer->status != 200) {
        delegate_->didAbortWithError(
            {domain, 3, "The update feed answered with status " + std::to_string(answer->status) + "."});
        return;
    }
    const auto releases = ReleaseNote::parseFile(answer->body);
    if (!releases) {
        delegate_->didAbortWithError({domain, 4, "The update feed is not a list of releases."});
        return;
    }
    delegate_->didFinishLoading(releases->size());
    const auto update = newestReleaseAbove(*releases, environment_.installedVersion);
    if (!update) {
        delegate_->didAbortWithError(UpdateError::noUpdate());
        return;
    }
    // The delegate is asked only about background checks; an update the operator asked for is
    // shown regardless.
    const bool show = kind == UpdateCheckKind::userInitiated || delegate_->shouldHandleShowingScheduledUpdate();
    delegate_->willHandleShowingUpdate(show, *update);
    if (!show) return;
    if (environment_.present) environment_.present(*update);
    // Tested again because `present` returns only when the operator is done, and the delegate may
    // have been cleared meanwhile.
    if (delegate_) delegate_->willFinishUpdateSession();
}

}  // namespace velmorant
