/*
 * Samples CPU use, memory and GPU load through replaceable functions, filling in the system's own
 * for those left empty. CPU use is a difference, so each sample stores its clock and CPU readings
 * for the next one, and calls must not overlap. The GPU search lists the card folders anew each
 * time.
 */
#include "diagnostics/SystemStats.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "diagnostics/ProcessProbes.h"

namespace velmorant {

namespace {

SystemStats::Sources withSystemDefaults(SystemStats::Sources sources) {
    if (!sources.wallClock) sources.wallClock = ProcessProbes::wallClockSeconds;
    if (!sources.cpuSeconds) sources.cpuSeconds = ProcessProbes::processCPUSeconds;
    if (!sources.memoryBytes) sources.memoryBytes = ProcessProbes::footprintBytes;
    if (!sources.gpuPercent) sources.gpuPercent = [] { return SystemStats::gpuUtilization(); };
    return sources;
}

// Gives a value only when the first line is nothing but a number, trailing blanks aside: "37"
// gives 37, while "37 %" or an empty file gives none.
std::optional<double> numberInFile(const std::filesystem::path& file) {
    std::ifstream stream(file);
    if (!stream) return std::nullopt;
    std::string text;
    std::getline(stream, text);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\t')) text.pop_back();
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

SystemStats::SystemStats() : SystemStats(Sources{}) {}

// Members are initialised in declaration order, so sources_ must stay declared before lastSample_,
// which already calls the filled-in wall clock.
SystemStats::SystemStats(Sources sources)
    : sources_(withSystemDefaults(std::move(sources))), lastSample_(sources_.wallClock()) {}

// A stored CPU time of 0 stands for no earlier reading. With 10.0 CPU seconds at one sample and
// 11.5 at the next, one second later, the result is 1.5 / 1 × 100 = 150 %.
SystemStats::Sample SystemStats::sample() {
    const double now = sources_.wallClock();
    const double cpu = sources_.cpuSeconds();
    const double elapsed = now - lastSample_;
    const double previous = lastCPUTime_;
    // Stored before the checks below, so a sample that shows 0 % still becomes the base for the
    // next.
    lastCPUTime_ = cpu;
    lastSample_ = now;

    Sample result;
    result.memoryBytes = sources_.memoryBytes();
    // No earlier reading (the first sample) or no time passed: nothing to divide by.
    if (elapsed > 0 && previous > 0) result.cpuPercent = std::max(0.0, (cpu - previous) / elapsed * 100);
    result.gpuPercent = sources_.gpuPercent();
    return result;
}

std::optional<double> SystemStats::gpuUtilization(const std::filesystem::path& drmRoot) {
    std::error_code error;
    std::vector<std::filesystem::path> cards;
    // The error_code overloads keep a missing folder from throwing; the list then stays empty and
    // the result is absent.
    for (std::filesystem::directory_iterator it(drmRoot, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // card0, card1 …, not their connectors (card0-HDMI-A-1).
        if (name.starts_with("card") && name.find('-') == std::string::npos) cards.push_back(it->path());
    }
    // Directory order is unspecified, so sorting makes the choice repeatable. Names compare as
    // text, which puts card10 before card2.
    std::sort(cards.begin(), cards.end());
    for (const auto& card : cards)
        if (auto value = numberInFile(card / "device" / "gpu_busy_percent")) return value;
    return std::nullopt;
}

}  // namespace velmorant
