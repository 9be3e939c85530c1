#include "ingest/hls/ThroughputProbe.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/Cancellation.h"
#include "base/HTTPClient.h"

namespace velmorant {

namespace {
constexpr int64_t fewestBytes = 16'384;
constexpr double shortestTime = 0.05;
}  // namespace

bool ThroughputProbe::Measurement::didReceiveResponse(long status) {
    if (status < 200 || status > 299) failed = true;
    return !failed;
}

void ThroughputProbe::Measurement::didReceive(int64_t count, double now) {
    if (!firstByte) firstByte = now;
    bytes += count;
    samples.push_back({now, bytes});
}

void ThroughputProbe::Measurement::didComplete(bool withError) {
    if (withError) {
        if (bytes == 0) failed = true;
    } else {
        complete = true;
    }
}

std::optional<double> ThroughputProbe::Measurement::rate(double now) const {
    if (failed || bytes < fewestBytes || !firstByte) return std::nullopt;
    if (complete) return double(bytes) * 8 / std::max(shortestTime, now - *firstByte);
    const double mid = *firstByte + (now - *firstByte) * 0.5;
    int64_t before = 0;
    for (const auto& sample : samples) {
        if (sample.time > mid) break;
        before = sample.bytes;
    }
    return double(bytes - before) * 8 / std::max(shortestTime, now - mid);
}

ThroughputProbe::ThroughputProbe(std::string url, double seconds, Completion completion, HostClock& clock)
    : clock_(clock), completion_(std::move(completion)), session_(std::in_place) {
    const int64_t deadline = clock_.now() + HostTime::fromSeconds(seconds);
    downloader_ = std::thread([this, url = std::move(url), seconds] { download(url, seconds); });
    timer_ = std::thread([this, deadline] { runTimer(deadline); });
}

ThroughputProbe::~ThroughputProbe() {
    cancel();
    {
        std::lock_guard lock(timerMutex_);
        timerStopped_ = true;
    }
    timerWake_.notify_all();
    timer_.join();
    downloader_.join();
}

void ThroughputProbe::cancel() {
    Completion completion;
    std::optional<std::stop_source> session;
    {
        std::lock_guard lock(lock_);
        completion = std::exchange(completion_, nullptr);
        session = std::exchange(session_, std::nullopt);
    }
    if (session) session->request_stop();
}

void ThroughputProbe::download(std::string url, double seconds) {
    std::stop_token stop;
    {
        std::lock_guard lock(lock_);
        if (!session_) return;
        stop = session_->get_token();
    }
    HTTPOptions options;
    options.stop = stop;
    options.timeoutSeconds = 5 + seconds;
    options.connectTimeoutSeconds = long(std::ceil(5 + seconds));
    HTTPStreamHandlers handlers;
    handlers.response = [&](long status) {
        std::lock_guard lock(lock_);
        return measurement_.didReceiveResponse(status);
    };
    handlers.chunk = [&](std::string_view chunk) {
        const double arrival = now();
        std::lock_guard lock(lock_);
        measurement_.didReceive(int64_t(chunk.size()), arrival);
        return true;  // counted, never kept
    };
    bool withError = false;
    try {
        HTTPClient::stream(url, handlers, options);
    } catch (const OperatorError&) {
        withError = true;
    }
    {
        std::lock_guard lock(lock_);
        // A body refused for its status ends the transfer like a cancelled task.
        if (measurement_.failed) withError = true;
        measurement_.didComplete(withError);
    }
    finish();
}

void ThroughputProbe::runTimer(int64_t deadline) {
    std::unique_lock lock(timerMutex_);
    while (!timerStopped_ && clock_.now() < deadline) clock_.waitUntil(lock, timerWake_, deadline);
    if (timerStopped_) return;
    lock.unlock();
    finish();
}

void ThroughputProbe::finish() {
    Completion completion;
    std::optional<double> result;
    std::optional<std::stop_source> session;
    {
        std::lock_guard lock(lock_);
        completion = std::exchange(completion_, nullptr);
        result = measurement_.rate(now());
        session = std::exchange(session_, std::nullopt);
    }
    if (session) session->request_stop();
    if (completion) completion(result);
}

}  // namespace velmorant
