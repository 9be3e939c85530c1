/*
 * Compares the status text of a snapshot with literal strings, so spacing, units and rounding are
 * all part of what is checked. `SnapshotText::status` builds the text from one SnapshotStatus: a
 * capture line, an engine line that ends in the storage warnings, the chosen log lines and finally
 * the run's note. The same parts are also tested through their own functions, down to the number
 * forms both lines rely on. Some values appear on both lines in different forms, so a change to
 * one line does not carry over to the other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "capture/TimeFormatter.h"
#include "snapshot/model/SnapshotStatusText.h"

namespace velmorant {
namespace {

TEST(SnapshotStatusText, AnIdleModelWritesDefaultsAndMinusOneForAbsentFrames) {
    // Only the angle title is set. Frames that do not exist are written as -1, a disk without a
    // name as a dash, and the empty log still gives its own line break at the end.
    SnapshotStatus status;
    status.angleTitle = "Show";
    EXPECT_EQ(SnapshotText::status(status),
              "capture=NOT CAPTURING fps=0.000 dropped=0 gaps=0 encoded=0 written=0 write=0 MB/s ring=0 B cpu=0 "
              "mem=0 B latency=0.0ms decode=0.0ms late=0 offset=0.0\n"
              "capture=NOT CAPTURING signal=unknown live=-1 oldest=-1 segments=0 mode=live angle=Show current=-1 "
              "fps=0.0 dropped=0 disk=\u2014 []\n"
              "\n");
}

TEST(SnapshotStatusText, ACapturingModelWritesItsFiguresLocaleFree) {
    SnapshotStatus s;
    s.engine.captureState = CaptureState::capturing();
    CaptureFormat format;
    format.width = 1920;
    format.height = 1080;
    format.frameRate = FrameRate{1001, 60000};
    s.engine.signal = SignalStatus::locked(format);
    s.engine.segmentCount = 12;
    s.engine.disk.volumeName = "Data";
    s.engine.disk.warnings = {StorageWarning::almostFull, StorageWarning::slowWrites};
    s.diagnostics.captureFPS = 59.94;
    s.diagnostics.droppedFrames = 3;
    s.diagnostics.deviceGapFrames = 1;
    s.diagnostics.encodedFrames = 1200;
    s.diagnostics.writtenFrames = 1198;
    // The units are decimal and rounded: 92,600,000 bytes become 93 MB/s, 2,000 become 2 KB and
    // 1,500,000,000 become 1.50 GB. Likewise a cpu of 37.5 is written as 38 and a latency of 33.36
    // as 33.4.
    s.diagnostics.diskWriteBytesPerSecond = 92'600'000;
    s.diagnostics.ramRingBytes = 2'000;
    s.diagnostics.cpuUsage = 37.5;
    s.diagnostics.memoryBytes = 1'500'000'000;
    s.diagnostics.liveLatencyMs = 33.36;
    s.diagnostics.replayDecodeMs = 4.04;
    s.replay.mode = ProgramMode::delayedLive;
    s.replay.lateFrames = -2;
    s.liveFrame = 5400;
    s.oldestFrame = 0;
    s.replayFrame = 3600;
    // The offset is written in its shortest form and keeps both decimals, unlike the latency with
    // its fixed single one.
    s.replayOffsetFromLiveSeconds = -30.03;
    // The title goes into the line as it is, quotes included, without the escaping that the trace
    // lines use.
    s.angleTitle = "Camera \"2\"";
    EXPECT_EQ(SnapshotText::capture(s),
              "capture=CAPTURING fps=59.940 dropped=3 gaps=1 encoded=1200 written=1198 write=93 MB/s ring=2 KB cpu=38 "
              "mem=1.50 GB latency=33.4ms decode=4.0ms late=-2 offset=-30.03\n");
    // The frame rate reads 59.94 here and 59.940 on the capture line: shortest form against three
    // fixed decimals. The format's part is taken from its own `description()`, so this test does
    // not fix that wording.
    EXPECT_EQ(SnapshotText::engine(s),
              "capture=CAPTURING signal=locked(" + format.description() +
                  ") live=5400 oldest=0 segments=12 mode=delayedLive angle=Camera \"2\" current=3600 fps=59.94 "
                  "dropped=3 disk=Data [Velmorant.StorageWarning.almostFull, Velmorant.StorageWarning.slowWrites]\n");
    EXPECT_EQ(SnapshotText::signal(SignalStatus::noSignal()), "noSignal");
}

TEST(SnapshotStatusText, CaptureWordsAndWarnings) {
    EXPECT_EQ(SnapshotText::captureWord(CaptureState::idle()), "NOT CAPTURING");
    EXPECT_EQ(SnapshotText::captureWord(CaptureState::starting()), "STARTING");
    EXPECT_EQ(SnapshotText::captureWord(CaptureState::reconnecting()), "RECONNECTING");
    // The word stands for the kind of state only, and the message "gone" is left out.
    EXPECT_EQ(SnapshotText::captureWord(CaptureState::error("gone")), "ERROR");
    EXPECT_EQ(SnapshotText::warnings({}), "[]");
    EXPECT_EQ(SnapshotText::warnings({StorageWarning::belowMinimum, StorageWarning::unavailable,
                                      StorageWarning::cannotKeepUp}),
              "[Velmorant.StorageWarning.belowMinimum, Velmorant.StorageWarning.unavailable, "
              "Velmorant.StorageWarning.cannotKeepUp]");
}

TEST(SnapshotStatusText, NumberForms) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        const char* shortest;
    };
    // The shortest form has just enough digits to read back as the same double, which is why 0.1 +
    // 0.2 needs seventeen. A whole number gets ".0", so 30 becomes "30.0", but a number in
    // exponent form does not.
    const Case cases[] = {{0.0, "0.0"},   {29.97, "29.97"}, {-2.5, "-2.5"}, {30, "30.0"},
                          {inf, "inf"},   {-inf, "-inf"},   {std::nan(""), "nan"}, {0.1 + 0.2, "0.30000000000000004"},
                          {1e22, "1e+22"}, {100000.0, "100000.0"}, {-250000.0, "-250000.0"},
                          {0.0001, "0.0001"}, {1234567.5, "1234567.5"}, {1e-7, "1e-07"}};
    for (const Case& c : cases) EXPECT_EQ(SnapshotText::shortest(c.value), c.shortest) << c.shortest;
    EXPECT_EQ(SnapshotText::shortest(1e22).find('.'), std::string::npos);
    EXPECT_EQ(SnapshotText::fixed(2.5, 0), "2");  // round half to even, as printf
    EXPECT_EQ(SnapshotText::fixed(1234567.891, 1), "1234567.9");
    // A negative value that rounds to zero keeps its sign.
    EXPECT_EQ(SnapshotText::fixed(-0.04, 1), "-0.0");
    EXPECT_EQ(SnapshotText::fixed(inf, 3), "inf");
}

TEST(SnapshotStatusText, TheLogSectionKeepsHardwareLinesAndEveryReplayLine) {
    // A whole second plus 250 ms, so the tenths digit of the stamp is known to be 2.
    const Date at = std::chrono::system_clock::from_time_t(1'700'000'000) + std::chrono::milliseconds(250);
    auto entry = [&](LogCategory category, std::string message) {
        LogEntry e;
        e.date = at;
        e.category = category;
        e.message = std::move(message);
        return e;
    };
    SnapshotStatus s;
    // The four entries cover each outcome. The device line is kept for "hardware=", the same line
    // with a capital H is dropped because the match is case-sensitive, the replay line needs no
    // keyword, and the app line is dropped.
    s.log = {entry(LogCategory::device, "opened hardware=UVC"), entry(LogCategory::device, "opened Hardware=UVC"),
             entry(LogCategory::replay, "entered replay"), entry(LogCategory::app, "launched")};
    const std::string stamp = TimeFormatter::clockWithTenths(at);
    EXPECT_EQ(stamp.substr(stamp.size() - 2), ".2");
    // Line breaks stand between the entries and not after the last one; `status` adds that one
    // itself before the note.
    EXPECT_EQ(SnapshotText::logSection(s.log), stamp + " opened hardware=UVC\n" + stamp + " entered replay");
    s.note = "round 1\n";
    const std::string text = SnapshotText::status(s);
    // The empty warnings end the engine line, so skipping these 4 characters leaves the log
    // section and the note.
    EXPECT_EQ(text.substr(text.find(" []\n") + 4), stamp + " opened hardware=UVC\n" + stamp + " entered replay\nround 1\n");
}

}  // namespace
}  // namespace velmorant
