#include "HLSFixtures.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>

#include "support/TestSupport.h"

namespace velmorant::test {

std::map<std::string, std::string> makeHLS(const HLSFixture& f) {
    TemporaryFolder folder;
    const auto rate = fmt::format("{}/{}", f.rate.timescale, f.rate.duration);
    const int gop = int(std::lround(double(f.rate.timescale) / double(f.rate.duration)));
    std::string command = "ffmpeg -nostdin -hide_banner -loglevel error ";
    command += f.flat ? fmt::format("-f lavfi -i color=c=gray:size={}x{}:rate={} ", f.width, f.height, rate)
                      : fmt::format("-f lavfi -i testsrc2=size={}x{}:rate={} ", f.width, f.height, rate);
    if (f.audioRate > 0) command += fmt::format("-f lavfi -i sine=frequency=440:sample_rate={} ", f.audioRate);
    command += fmt::format("-t {} -c:v {} -preset ultrafast -bf {} -g {} -keyint_min {} -sc_threshold 0 "
                           "-pix_fmt yuv420p ",
                           f.seconds, f.codec, f.bFrames ? 2 : 0, gop, gop);
    if (f.codec == "libx265") command += "-x265-params log-level=error ";
    if (f.audioRate > 0) command += "-c:a aac -ac 2 -b:a 96k ";
    const auto out = folder.path();
    command += fmt::format("-f hls -hls_time 1 -hls_list_size 0 -hls_playlist_type vod -hls_segment_filename "
                           "'{}/seg%03d.ts' '{}/index.m3u8' 2>'{}/log.txt'",
                           out.string(), out.string(), out.string());
    if (std::system(command.c_str()) != 0) {
        std::ifstream log(out / "log.txt");
        std::stringstream text;
        text << log.rdbuf();
        throw std::runtime_error("ffmpeg failed: " + text.str());
    }
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        const auto name = entry.path().filename().string();
        if (name == "log.txt") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream body;
        body << in.rdbuf();
        files[name] = body.str();
    }
    return files;
}

void serve(LoopbackHTTPServer& server, const std::map<std::string, std::string>& files, const std::string& folder) {
    for (const auto& [name, body] : files) server.route(folder + name, {200, body, {}});
}

void ReaderLog::attach(HLSLiveReader& reader) {
    connections.add(reader.connectEvent([this](const HLSLiveReader::Event& e) {
        std::lock_guard lock(mutex);
        events.push_back(e);
    }));
    connections.add(reader.connectVideo([this](const PixelBufferRef&, MediaTime time, FrameRate) {
        std::lock_guard lock(mutex);
        pictureTimes.push_back(time.value);
    }));
    connections.add(reader.connectAudio([this](const std::vector<float>& samples, MediaTime time) {
        std::lock_guard lock(mutex);
        soundTimes.push_back(time.value);
        soundFloats += int64_t(samples.size());
    }));
}

std::vector<HLSLiveReader::Event> ReaderLog::eventsSoFar() {
    std::lock_guard lock(mutex);
    return events;
}

size_t ReaderLog::pictures() {
    std::lock_guard lock(mutex);
    return pictureTimes.size();
}

bool driveUntil(TestHostClock& clock, const std::function<bool()>& done, double limitSeconds, double stepSeconds,
                double pauseSeconds) {
    const int64_t end = clock.now() + HostTime::fromSeconds(limitSeconds);
    // Real time only bounds a failing run: a sanitizer build on a loaded machine needs far more
    // than the played seconds.
    const auto realLimit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!done()) {
        if (clock.now() >= end || std::chrono::steady_clock::now() > realLimit) return done();
        clock.advance(HostTime::fromSeconds(stepSeconds));
        std::this_thread::sleep_for(std::chrono::duration<double>(pauseSeconds));
    }
    return true;
}

}  // namespace velmorant::test
