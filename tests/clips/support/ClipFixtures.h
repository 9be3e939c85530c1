#pragma once
// Recordings for the clip tests: segment movies written by the recording's own SegmentWriter
// from tiny ProRes pictures, a frame source whose index the test scripts, and a clock whose
// waits pass at once.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/HostTime.h"
#include "recording/FrameSource.h"
#include "recording/support/EncodedMedia.h"
#include "replay/support/ReplayFixtures.h"
#include "support/MovieFixture.h"

namespace velmorant::test {

/// A frame source with a scripted index that records every protect and unprotect call.
class ScriptedFrameSource final : public FrameSource {
public:
    std::shared_ptr<const SegmentIndex> index() const override {
        std::lock_guard g(lock_);
        return index_;
    }
    std::optional<FrameRange> ringRange() const override { return std::nullopt; }
    std::optional<EncodedSample> ringSample(int64_t) const override { return std::nullopt; }
    std::vector<TimedAudioPacket> audioPackets(const MediaTime&, const MediaTime&) const override { return {}; }
    double segmentSeconds() const override { return seconds; }
    void protect(const std::unordered_set<Uuid>& ids) override {
        std::lock_guard g(lock_);
        protects.push_back(ids);
    }
    void unprotect(const std::unordered_set<Uuid>& ids) override {
        std::lock_guard g(lock_);
        unprotects.push_back(ids);
    }

    void publish(std::optional<SegmentIndex> index) {
        std::lock_guard g(lock_);
        index_ = index ? std::make_shared<const SegmentIndex>(std::move(*index)) : nullptr;
    }
    std::vector<std::unordered_set<Uuid>> protectCalls() const {
        std::lock_guard g(lock_);
        return protects;
    }
    std::vector<std::unordered_set<Uuid>> unprotectCalls() const {
        std::lock_guard g(lock_);
        return unprotects;
    }

    double seconds = 2;

private:
    mutable std::mutex lock_;
    std::shared_ptr<const SegmentIndex> index_;
    std::vector<std::unordered_set<Uuid>> protects, unprotects;
};

/// A clock whose every wait jumps to its deadline at once, after calling `onWait` (from the
/// waiting thread) with the time reached.
class SteppingClock final : public HostClock {
public:
    int64_t now() const override {
        std::lock_guard g(mutex_);
        return now_;
    }
    void waitUntil(std::unique_lock<std::mutex>&, std::condition_variable&, int64_t deadline) override {
        {
            std::lock_guard g(mutex_);
            if (deadline > now_) now_ = deadline;
        }
        if (onWait) onWait(now());
    }
    std::function<void(int64_t)> onWait;

private:
    mutable std::mutex mutex_;
    int64_t now_ = 1'000'000'000;
};

/// A recorded series in `folder`: one segment file per range of frames, each complete.
struct FixtureSeries {
    FixtureSeries(const std::filesystem::path& folder, FrameRate rate,
                  const std::vector<std::pair<int64_t, int64_t>>& ranges,
                  std::optional<AudioFormat> audio = std::nullopt, int width = 64, int height = 64)
        : format(fixtureFormat(rate, width, height)), frames(rate, width, height) {
        series.id = Uuid::random();
        series.format = format;
        series.audio = audio;
        series.startDate = Date(std::chrono::seconds(1'740'000'000));
        series.deviceName = "Camera A";
        series.inputName = "Input 1";
        int64_t index = 1;
        for (auto [first, last] : ranges)
            segments.push_back(writeSegment(folder, index++, first, last, frames, format, audio, series.id));
    }
    SegmentIndex index() const { return SegmentIndex(series, segments); }

    CaptureFormat format;
    ProResFrames frames;
    RecordingSeries series;
    std::vector<RecordingSegment> segments;
};

/// Whether a peer tool is there; fails under CI when it is not, skips otherwise.
inline bool havePeer(const char* tool) {
    std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) return true;
    if (std::getenv("CI")) ADD_FAILURE() << tool << " is missing";
    return false;
}

/// ffprobe's JSON of the streams and packets of a movie.
inline nlohmann::json ffprobe(const std::filesystem::path& movie) {
    std::string command = "ffprobe -v error -show_streams -show_packets -show_format -of json '" + movie.string() + "'";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return nlohmann::json::parse(out, nullptr, false);
}

}  // namespace velmorant::test
