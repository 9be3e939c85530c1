/*
 * Turns three snapshots into rows of ready-made text in a fixed order. stats() does the formatting
 * and decides which figures are out of range; ids() runs the same builder on default snapshots, so
 * the set of ids cannot drift from the table. All functions work only on their arguments, which
 * lets a caller compare two results to see what changed.
 */
#include "ui/alerts/model/DiagnosticStats.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "capture/TimeFormatter.h"

namespace velmorant {

namespace {

/// Counters are 64-bit: written through to_chars, whatever their size.
std::string count(int64_t value) {
    // The longest 64-bit value, with its sign, takes 20 characters, so the conversion always fits.
    // to_chars writes no terminating zero, hence the string ends at result.ptr.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The inner braces take the precision from `decimals`: fixed(59.94, 1) gives "59.9".
std::string fixed(double value, int decimals) { return fmt::format("{:.{}f}", value, decimals); }

constexpr const char* dash = "\u2014";

}  // namespace

std::string DiagnosticStat::accessibleLabel() const {
    std::string label = title + ": " + value + ", " + detail;
    // Three dropped frames read "Dropped frames: 3, Device gaps 0, problem: frames dropped".
    if (role) label += ", problem: " + problem.value_or("check this");
    return label;
}

const std::set<std::string>& DiagnosticStat::ids() {
    // Built once, on first use. This works because every figure is added unconditionally in
    // stats(); a figure added only for some values could be absent here.
    static const std::set<std::string> all = [] {
        std::set<std::string> result;
        for (const auto& stat : stats({}, {}, {})) result.insert(stat.id);
        return result;
    }();
    return all;
}

std::vector<DiagnosticStat> DiagnosticStat::stats(const DiagnosticsSnapshot& d, const PerfSnapshot& p,
                                                  const EngineStatus& e) {
    using Role = Theme::Role;
    const ProgramClockStatistics& c = d.programClock;
    std::vector<DiagnosticStat> s;
    // One slot for each add() call below; change it along with the table.
    s.reserve(19);
    const auto add = [&](const char* id, const char* title, std::string value, std::string detail,
                         std::optional<Role> role = std::nullopt, std::optional<std::string> problem = std::nullopt) {
        // Callers pass the problem text whether or not it applies. Dropping it here keeps an
        // unused text from making two otherwise equal figures compare unequal.
        if (!role) problem.reset();
        s.push_back({id, title, std::move(value), std::move(detail), role, std::move(problem)});
    };

    // An expected rate of 0 gives nothing to compare with, so it is never flagged. With 60
    // expected, 59.6 passes and 59.5 is flagged as below expected.
    const bool fpsOff = d.expectedFPS != 0 && std::abs(d.captureFPS - d.expectedFPS) >= 0.5;
    add("fps", "Recording FPS", fixed(d.captureFPS, 1), "Expected " + fixed(d.expectedFPS, 1),
        fpsOff ? std::optional(Role::caution) : std::nullopt,
        d.captureFPS < d.expectedFPS ? "below expected" : "above expected");
    // Each recording's part is named once there is more than the main one. What was never
    // sent (gaps) and what passed while paused are told beside the drops, not among them.
    std::string droppedDetail = "Device gaps " + count(d.gapFrames);
    if (d.pausedFrames != 0) droppedDetail += " \u00B7 paused " + count(d.pausedFrames);
    if (d.recordingDrops.size() > 1)
        for (const RecordingDrops& drops : d.recordingDrops)
            droppedDetail += " \u00B7 " + drops.name + " " + count(drops.dropped);
    add("dropped", "Dropped frames", count(d.droppedFrames), std::move(droppedDetail),
        d.droppedFrames != 0 ? std::optional(Role::destructive) : std::nullopt, "frames dropped");
    // The threshold is tested on the unrounded fraction: 0.796 shows as "80%" without a role,
    // while 0.8 shows the same text with one.
    add("mainThread", "Main thread", fixed(p.busyFraction * 100, 0) + "%", "Busy in the last second",
        p.busyFraction >= 0.8 ? std::optional(Role::caution) : std::nullopt, "this computer is struggling to keep up");
    add("stalls", "Stalls over 50 ms", count(p.stalls50),
        count(p.stalls100) + " over 100 ms \u00B7 longest " + fixed(p.maxStallMs, 0) + " ms");
    add("encoded", "Encoded", count(d.encodedFrames), "Queue " + count(d.encodeQueueDepth));
    add("written", "Written", count(d.writtenFrames), "Queue " + count(d.writeQueueDepth));
    // Uses decimal megabytes: 250,000,000 bytes per second shows as "250 MB/s".
    add("disk", "Disk write", fixed(d.diskWriteBytesPerSecond / 1'000'000, 0) + " MB/s", e.disk.volumeName);
    add("buffer", "Buffer", TimeFormatter::hms(d.bufferHeldSeconds), "of " + TimeFormatter::hms(d.bufferConfiguredSeconds));
    {
        double percent = 0;
        bool flagged = false;
        // With no configured length the division is skipped and the figure stays at 0% without a
        // role. An empty buffer is not flagged either, because the ratio must be above 0. Holding
        // 54 of 60 s gives 90% and a caution; 66 of 60 s is capped at 100%.
        if (d.bufferConfiguredSeconds > 0) {
            const double ratio = d.bufferHeldSeconds / d.bufferConfiguredSeconds;
            percent = std::min(ratio, 1.0) * 100;
            flagged = ratio > 0 && ratio <= 0.95;
        }
        add("bufferHealth", "Buffer health", fixed(percent, 0) + "%", count(e.segmentCount) + " segments",
            flagged ? std::optional(Role::caution) : std::nullopt, "below 95 %");
    }
    add("ram", "RAM ring", TimeFormatter::bytes(d.ramRingBytes), count(d.ramRingFrames) + " frames");
    add("cpu", "CPU", fixed(d.cpuUsage, 0) + "%", "Process");
    add("memory", "Memory", TimeFormatter::bytes(d.memoryBytes), "Footprint");
    // A missing reading shows a dash, so it cannot be mistaken for a real 0%.
    add("gpu", "GPU", d.gpuUsage ? fixed(*d.gpuUsage, 0) + "%" : dash, "Device utilisation");
    add("latency", "Input latency", fixed(d.liveLatencyMs, 1) + " ms", "Decode " + fixed(d.replayDecodeMs, 1) + " ms");
    // Milliseconds become seconds with one decimal: 1840 shows as "1.8 s". Until the figure exists
    // a dash stands in.
    add("launch", "Launch", p.launchToFirstWindowMs ? fixed(*p.launchToFirstWindowMs / 1000, 1) + " s" : dash,
        "To the first window");
    // Only stalls colour this figure; late ticks are reported in the detail without raising a
    // role.
    add("programClock", "Program clock", fixed(c.latencySeconds * 1000, 0) + " ms",
        "Late ticks " + count(c.lateTicks) + " \u00B7 stalls " + count(c.stalls),
        c.stalls > 0 ? std::optional(Role::caution) : std::nullopt, "Program time jumped");
    add("programPictures", "Program pictures", count(c.ticks),
        "Repeated " + count(c.repeatedFrames) + " \u00B7 skipped " + count(c.skippedFrames) + " \u00B7 live coalesced " +
            count(d.liveCoalesced));
    // Carries no role however high the count, unlike the dropouts below, where a single one raises
    // a caution.
    add("programSound", "Program sound stops", count(c.audioUnderruns), "Each faded out, never clicked");
    add("programSoundGaps", "Program sound dropouts", count(c.audioGaps), "Sound late while pictures carried on",
        c.audioGaps > 0 ? std::optional(Role::caution) : std::nullopt, "Program sound dropped out");
    return s;
}

}  // namespace velmorant
