#include "diagnostics/PerfMonitor.h"

#include <algorithm>
#include <string>

#include "diagnostics/AppLog.h"
#include "diagnostics/ProcessProbes.h"

namespace velmorant {

namespace {

constexpr double bytesPerMB = 1'048'576.0;

class SystemProbes final : public PerfMonitor::Probes {
public:
    double uptime() const override { return ProcessProbes::uptimeSeconds(); }
    double wallClock() const override { return ProcessProbes::wallClockSeconds(); }
    double cpuSeconds() const override { return ProcessProbes::processCPUSeconds(); }
    int64_t footprintBytes() const override { return ProcessProbes::footprintBytes(); }
    std::optional<double> processStartDate() const override { return ProcessProbes::processStartDate(); }
};

}  // namespace

const PerfMonitor::Probes& PerfMonitor::Probes::system() {
    static const SystemProbes probes;
    return probes;
}

PerfMonitor::PerfMonitor(const Probes& probes) : probes_(probes), secondStart_(probes.uptime()) {}

PerfMonitor& PerfMonitor::shared() {
    static PerfMonitor monitor;
    return monitor;
}

std::optional<double> PerfMonitor::processStartDate() { return ProcessProbes::processStartDate(); }

double PerfMonitor::processCPUSeconds() { return ProcessProbes::processCPUSeconds(); }

bool PerfMonitor::start() {
    const double now = probes_.uptime();
    std::lock_guard guard(lock_);
    if (started_) return false;
    started_ = true;
    secondStart_ = now;
    return true;
}

bool PerfMonitor::isStarted() const {
    std::lock_guard guard(lock_);
    return started_;
}

void PerfMonitor::afterWaiting() {
    const double now = probes_.uptime();
    std::lock_guard guard(lock_);
    if (!busyStart_) busyStart_ = now;
}

void PerfMonitor::count(Accumulator& into, double stretch) {
    if (stretch > stall50Seconds) ++into.stalls50;
    if (stretch > stall100Seconds) ++into.stalls100;
    into.maxStall = std::max(into.maxStall, stretch);
}

void PerfMonitor::beforeWaiting() {
    const double now = probes_.uptime();
    std::lock_guard guard(lock_);
    if (!busyStart_) return;
    const double begin = *busyStart_;
    const double stretch = now - begin;
    busyStart_.reset();
    total_.busySeconds += stretch;
    count(total_, stretch);
    // Only the parts inside the current second and inside the window count there; a stall
    // counts in the window with its whole length.
    secondBusy_ += now - std::max(begin, secondStart_);
    if (window_) {
        window_->busySeconds += now - std::max(begin, windowStart_);
        count(*window_, stretch);
    }
}

double PerfMonitor::footprintMB() const { return double(probes_.footprintBytes()) / bytesPerMB; }

PerfSnapshot PerfMonitor::snapshot() {
    const double now = probes_.uptime();
    const double cpu = probes_.cpuSeconds();
    const double footprint = footprintMB();
    std::lock_guard guard(lock_);
    if (now - secondStart_ >= 1) {
        const double running = busyStart_ ? now - std::max(secondStart_, *busyStart_) : 0;
        lastSecondBusy_ = std::min((running + secondBusy_) / (now - secondStart_), 1.0);
        // A stretch still running counts again only from here.
        secondBusy_ = 0;
        secondStart_ = now;
        if (lastCPU_)
            lastCPUPercent_ = std::max(0.0, (cpu - lastCPU_->cpu) / std::max(now - lastCPU_->wall, 0.001) * 100);
        lastCPU_ = CPUReading{now, cpu};
    } else if (!lastCPU_) {
        lastCPU_ = CPUReading{now, cpu};
    }
    PerfSnapshot result;
    result.busyFraction = lastSecondBusy_;
    result.stalls50 = total_.stalls50;
    result.stalls100 = total_.stalls100;
    result.maxStallMs = total_.maxStall * 1000;
    result.cpuPercent = lastCPUPercent_;
    result.footprintMB = footprint;
    result.launchToFirstWindowMs = launchToFirstWindowMs_;
    return result;
}

void PerfMonitor::beginWindow() {
    const double now = probes_.uptime();
    const double cpu = probes_.cpuSeconds();
    std::lock_guard guard(lock_);
    window_ = Accumulator{};
    windowStart_ = now;
    windowCPUStart_ = cpu;
}

std::optional<PerfSnapshot> PerfMonitor::windowSnapshot() {
    const double now = probes_.uptime();
    const double cpu = probes_.cpuSeconds();
    const double footprint = footprintMB();
    std::lock_guard guard(lock_);
    if (!window_) return std::nullopt;
    const double busy = window_->busySeconds + (busyStart_ ? now - std::max(windowStart_, *busyStart_) : 0);
    const double elapsed = std::max(now - windowStart_, 0.001);
    PerfSnapshot result;
    result.busyFraction = std::min(busy / elapsed, 1.0);
    result.stalls50 = window_->stalls50;
    result.stalls100 = window_->stalls100;
    result.maxStallMs = window_->maxStall * 1000;
    result.cpuPercent = std::max(0.0, (cpu - windowCPUStart_) / elapsed * 100);
    result.footprintMB = footprint;
    result.launchToFirstWindowMs = launchToFirstWindowMs_;
    return result;
}

bool PerfMonitor::noteFirstWindow() {
    double elapsedMs = 0;
    {
        std::lock_guard guard(lock_);
        if (launchToFirstWindowMs_) return false;
        const std::optional<double> start = probes_.processStartDate();
        // Unknown start: nothing recorded, a later call tries again.
        if (!start) return false;
        elapsedMs = std::max(0.0, (probes_.wallClock() - *start) * 1000);
        launchToFirstWindowMs_ = elapsedMs;
    }
    AppLog::shared().info(LogCategory::diagnostics,
                          [&] { return "launchToFirstWindowMs=" + std::to_string(int64_t(elapsedMs)); });
    return true;
}

std::optional<double> PerfMonitor::launchToFirstWindowMs() const {
    std::lock_guard guard(lock_);
    return launchToFirstWindowMs_;
}

}  // namespace velmorant
