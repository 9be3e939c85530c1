#pragma once
// HLS streams made at test time by the ffmpeg command line's HLS muxer (the real peer), and the
// harness that follows one with a reader on a hand-driven clock.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/HostTime.h"
#include "capture/FrameRate.h"
#include "ingest/hls/HLSLiveReader.h"
#include "support/LoopbackHTTPServer.h"

namespace velmorant::test {

struct HLSFixture {
    int width = 320, height = 180;
    FrameRate rate{1001, 30000};
    double seconds = 3;
    bool bFrames = true;
    /// Muxed AAC at this rate (0: no sound).
    int audioRate = 44100;
    /// A flat grey picture (tiny segments) instead of the moving test pattern.
    bool flat = false;
    /// "libx264", or "libx265" for a stream this reader refuses.
    std::string codec = "libx264";
};

/// The files of an ended HLS stream with 1 s segments: "index.m3u8" and "segNNN.ts".
std::map<std::string, std::string> makeHLS(const HLSFixture& fixture);

/// Serves `files` under `folder` ("/hls/index.m3u8", ...).
void serve(LoopbackHTTPServer& server, const std::map<std::string, std::string>& files,
           const std::string& folder = "/hls/");

/// Collects what a reader hands out.
struct ReaderLog {
    std::mutex mutex;
    std::vector<HLSLiveReader::Event> events;
    std::vector<int64_t> pictureTimes;  // 90 kHz ticks from the first picture
    std::vector<int64_t> soundTimes;
    int64_t soundFloats = 0;
    ConnectionBag connections;

    void attach(HLSLiveReader& reader);
    std::vector<HLSLiveReader::Event> eventsSoFar();
    size_t pictures();
};

/// Advances `clock` in steps of `stepSeconds`, giving the reader's threads a moment of real time
/// after each, until `done` holds or `limitSeconds` of clock time have passed. Answers `done`.
/// `pauseSeconds` is the real time given per step; a pause as long as the step keeps the clock
/// from running ahead of work that must keep pace with it (decoding on a loaded machine).
bool driveUntil(TestHostClock& clock, const std::function<bool()>& done, double limitSeconds,
                double stepSeconds = 1.0 / 240, double pauseSeconds = 0.0003);

}  // namespace velmorant::test
