/*
 * Gathers the figures of a run from the application state and turns them into the status text.
 * SnapshotStatus::read collects the values once, and the functions after it work on that
 * collection without going back to the state. status joins a capture line, an engine line, a
 * filtered part of the log and the note. Numbers go through std::to_chars, so the decimal sign
 * does not follow the locale.
 */
#include "snapshot/model/SnapshotStatusText.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "app/AppState.h"
#include "capture/TimeFormatter.h"
#include "replay/ProgramMode.h"

namespace velmorant {

// Takes the values one after another, so they may lie moments apart, but a value printed in both
// lines, such as the dropped frames, is the same in each.
SnapshotStatus SnapshotStatus::read(AppState& state, std::string note) {
    SnapshotStatus status;
    status.engine = state.engine();
    status.diagnostics = state.diagnostics();
    status.replay = state.replay();
    status.liveFrame = state.clocks.liveFrame();
    status.oldestFrame = state.clocks.oldestFrame();
    status.replayFrame = state.clocks.replayFrame();
    status.replayOffsetFromLiveSeconds = state.clocks.snapshot().replayOffsetFromLiveSeconds;
    status.angleTitle = state.replayAngleTitle();
    status.log = AppLog::shared().entries(LogLevel::debug, 2000);
    status.note = std::move(note);
    return status;
}

namespace SnapshotText {

std::string captureWord(const CaptureState& state) {
    switch (state.kind()) {
    case CaptureState::Kind::idle: return "NOT CAPTURING";
    case CaptureState::Kind::starting: return "STARTING";
    case CaptureState::Kind::capturing: return "CAPTURING";
    case CaptureState::Kind::reconnecting: return "RECONNECTING";
    case CaptureState::Kind::error: return "ERROR";
    }
    // Reached just when the kind holds none of the listed values. With no default case in the
    // switch, a compiler can warn when a new kind is left out.
    return "ERROR";
}

// Writes the fewest digits that read back as the same double: 0.1 gives "0.1" and 30 gives "30.0".
std::string shortest(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Ample for both forms: the longest plain result, with a sign, leading zeros and 17 digits,
    // stays under 30 characters.
    char digits[64];
    // Plain digits across the usual range ("100000.0", not "1e+05"); an exponent only for
    // the very large and the very small.
    const double magnitude = std::fabs(value);
    // Zero is named separately because it lies below the lower limit and would otherwise get an
    // exponent. 0.0001 is still plain, while 0.00001 becomes "1e-05" and 1e16 becomes "1e+16".
    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
    const auto result = std::to_chars(digits, digits + sizeof digits, value,
                                      plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(digits, result.ptr);
    // A whole number written without an exponent gets ".0" ("30.0"); "1e+22" stays as it is.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// Keeps trailing zeros, unlike shortest: 59.94 with 3 decimals gives "59.940".
std::string fixed(double value, int decimals) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // The largest double has 309 digits before the point, so even that fits with the few decimals
    // used here. A request too long for the buffer is answered with "nan".
    char digits[512];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return "nan";
    return std::string(digits, result.ptr);
}

std::string signal(const SignalStatus& signal) {
    switch (signal.kind()) {
    // A locked signal without a format is written as "locked()".
    case SignalStatus::Kind::locked: return "locked(" + (signal.format() ? signal.format()->description() : "") + ")";
    case SignalStatus::Kind::unknown: return "unknown";
    case SignalStatus::Kind::noSignal: return "noSignal";
    }
    return "unknown";
}

namespace {

std::string_view caseName(StorageWarning warning) {
    switch (warning) {
    case StorageWarning::almostFull: return "almostFull";
    case StorageWarning::belowMinimum: return "belowMinimum";
    case StorageWarning::unavailable: return "unavailable";
    case StorageWarning::slowWrites: return "slowWrites";
    case StorageWarning::cannotKeepUp: return "cannotKeepUp";
    }
    return "unavailable";
}

// An absent frame is written as -1, so the field keeps its place in the line.
std::string frame(const std::optional<int64_t>& number) { return std::to_string(number.value_or(-1)); }

}  // namespace

// An empty list gives "[]"; further entries are separated by a comma and a space, each with the
// full prefix.
std::string warnings(const std::vector<StorageWarning>& warnings) {
    std::string text = "[";
    for (size_t i = 0; i < warnings.size(); ++i) {
        if (i > 0) text += ", ";
        text += "Velmorant.StorageWarning.";
        text += caseName(warnings[i]);
    }
    return text + "]";
}

std::string logSection(const std::vector<LogEntry>& entries) {
    std::string text;
    bool first = true;
    for (const LogEntry& entry : entries) {
        // Keeps an entry when its message contains "hardware=" or its category is replay; either
        // is enough.
        if (entry.message.find("hardware=") == std::string::npos && entry.category != LogCategory::replay) continue;
        // The break goes before each kept entry but the first, so the section neither starts nor
        // ends with one. A flag is used because the first kept entry need not be the first in the
        // list.
        if (!first) text += '\n';
        first = false;
        text += TimeFormatter::clockWithTenths(entry.date) + " " + entry.message;
    }
    return text;
}

std::string capture(const SnapshotStatus& s) {
    const DiagnosticsSnapshot& d = s.diagnostics;
    // The write rate is divided by a decimal million and rounded to a whole number: 52,400,000
    // bytes per second reads "52 MB/s".
    return "capture=" + captureWord(s.engine.captureState) + " fps=" + fixed(d.captureFPS, 3) +
           " dropped=" + std::to_string(d.droppedFrames) + " gaps=" + std::to_string(d.deviceGapFrames) +
           " encoded=" + std::to_string(d.encodedFrames) + " written=" + std::to_string(d.writtenFrames) +
           " write=" + fixed(d.diskWriteBytesPerSecond / 1'000'000, 0) + " MB/s" +
           " ring=" + TimeFormatter::bytes(d.ramRingBytes) + " cpu=" + fixed(d.cpuUsage, 0) +
           " mem=" + TimeFormatter::bytes(d.memoryBytes) + " latency=" + fixed(d.liveLatencyMs, 1) +
           "ms decode=" + fixed(d.replayDecodeMs, 1) + "ms late=" + std::to_string(s.replay.lateFrames) +
           " offset=" + shortest(s.replayOffsetFromLiveSeconds) + "\n";
}

std::string engine(const SnapshotStatus& s) {
    // The frame rate appears here in its shortest form, whereas the capture line rounds it to 3
    // decimals. The volume name is written without quotes, so spaces in it appear as they are.
    return "capture=" + captureWord(s.engine.captureState) + " signal=" + signal(s.engine.signal) +
           " live=" + frame(s.liveFrame) + " oldest=" + frame(s.oldestFrame) +
           " segments=" + std::to_string(s.engine.segmentCount) + " mode=" + std::string(toString(s.replay.mode)) +
           " angle=" + s.angleTitle + " current=" + frame(s.replayFrame) + " fps=" + shortest(s.diagnostics.captureFPS) +
           " dropped=" + std::to_string(s.diagnostics.droppedFrames) + " disk=" + s.engine.disk.volumeName + " " +
           warnings(s.engine.disk.warnings) + "\n";
}

// The two lines bring their own line ends and the log section has none, so one is added to start
// the note on a new line. With no kept log entries this leaves an empty line before the note.
std::string status(const SnapshotStatus& s) { return capture(s) + engine(s) + logSection(s.log) + "\n" + s.note; }

}  // namespace SnapshotText

}  // namespace velmorant
