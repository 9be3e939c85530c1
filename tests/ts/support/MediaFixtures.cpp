#include "MediaFixtures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include <fmt/format.h>

#include "capture/TestPatternGenerator.h"
#include "capture/ToneGenerator.h"
#include "ingest/ts/TimestampUnwrapper.h"

extern char** environ;

namespace velmorant::test {

namespace {

namespace fs = std::filesystem;

// A folder for one fixture's files, removed when it goes.
struct WorkFolder {
    fs::path path;
    WorkFolder() {
        std::random_device rd;
        do {
            path = fs::temp_directory_path() / fmt::format("velmorant-ts-{}-{}", getpid(), rd());
        } while (!fs::create_directory(path));
    }
    ~WorkFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::vector<uint8_t> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFixtureBytes(const fs::path& path, std::span<const uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Runs ffmpeg with `arguments`, its output and errors into `log`; `input`, when given, writes
// ffmpeg's standard input through the descriptor it is handed. Throws when ffmpeg fails.
void runFFmpeg(const std::vector<std::string>& arguments, const fs::path& log,
               const std::function<void(int)>& input = {}) {
    const std::string program = findProgram("ffmpeg");
    if (program.empty()) throw std::runtime_error("ffmpeg is not installed");
    std::vector<std::string> all{program, "-hide_banner", "-loglevel", "error", "-y"};
    if (!input) all.push_back("-nostdin");
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFDs[2] = {-1, -1};
    if (input) {
        signal(SIGPIPE, SIG_IGN);  // a failing ffmpeg shows in its exit status, not as a signal here
        if (pipe2(pipeFDs, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input)
        posix_spawn_file_actions_adddup2(&actions, pipeFDs[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (input) {
        close(pipeFDs[0]);
        if (rc == 0) input(pipeFDs[1]);
        close(pipeFDs[1]);
    }
    if (rc != 0) throw std::runtime_error("cannot start ffmpeg");
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const auto text = readAll(log);
        throw std::runtime_error("ffmpeg failed: " + std::string(text.begin(), text.end()));
    }
}

// Writes all of `bytes` to `fd`; false when the reader went away.
bool writeFixtureBytes(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes = bytes.subspan(size_t(n));
    }
    return true;
}

std::string rateText(const FrameRate& rate) { return fmt::format("{}/{}", rate.timescale, rate.duration); }

// `seconds` of the test tone as 16-bit PCM.
fs::path writeTone(const fs::path& folder, int rate, int channels, double seconds) {
    ToneGenerator tone(AudioFormat{rate, channels, 16});
    const fs::path path = folder / "tone.pcm";
    writeFixtureBytes(path, tone.generate(int64_t(seconds * rate)));
    return path;
}

}  // namespace

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= all.size()) {
        const size_t end = std::min(all.find(':', start), all.size());
        const fs::path candidate = fs::path(all.substr(start, end - start)) / name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

std::vector<uint8_t> makeVideo(const VideoFixture& f) {
    WorkFolder folder;
    CaptureFormat format;
    format.width = f.width;
    format.height = f.height;
    format.frameRate = f.rate;
    TestPatternGenerator pattern(format, false);
    // The pictures go through a pipe: a second of 1080p is a quarter of a gigabyte.
    const auto writePictures = [&](int fd) {
        for (int i = 0; i < f.frames; ++i)
            if (!writeFixtureBytes(fd, pattern.drawIntoScratch(i, "", "", ""))) return;
    };
    std::vector<std::string> a{"-f", "rawvideo", "-pix_fmt", "uyvy422", "-s", fmt::format("{}x{}", f.width, f.height),
                               "-framerate", rateText(f.rate), "-i", "pipe:0"};
    if (f.audioRate > 0) {
        const double seconds = double(f.frames) * f.rate.duration / f.rate.timescale;
        const auto tone = writeTone(folder.path, f.audioRate, 2, seconds);
        a.insert(a.end(), {"-f", "s16le", "-ar", std::to_string(f.audioRate), "-ac", "2", "-i", tone.string(), "-c:a",
                           "aac", "-b:a", "128k"});
    }
    a.insert(a.end(), {"-c:v", f.codec, "-pix_fmt", "yuv420p", "-g", std::to_string(f.gop), "-keyint_min",
                       std::to_string(f.gop), "-sc_threshold", "0", "-crf", std::to_string(f.crf), "-preset",
                       "veryfast"});
    if (f.noisyKbps > 0)
        a.insert(a.end(), {"-vf", "noise=alls=16:allf=t", "-b:v", fmt::format("{}k", f.noisyKbps), "-maxrate",
                           fmt::format("{}k", f.noisyKbps), "-bufsize", fmt::format("{}k", 2 * f.noisyKbps)});
    if (f.codec == "libx264") a.insert(a.end(), {"-bf", f.bFrames ? "3" : "0"});
    if (f.codec == "libx265") a.insert(a.end(), {"-x265-params", "log-level=error"});
    if (!f.colorspace.empty())
        a.insert(a.end(), {"-colorspace", f.colorspace, "-color_primaries", f.colorspace == "bt709" ? "bt709" : "smpte170m",
                           "-color_trc", f.colorspace == "bt709" ? "bt709" : "smpte170m", "-color_range", "tv"});
    const fs::path out = folder.path / "out.ts";
    a.insert(a.end(), {"-f", "mpegts", out.string()});
    runFFmpeg(a, folder.path / "ffmpeg.log", writePictures);
    return readAll(out);
}

std::vector<uint8_t> makeAudio(const AudioFixture& f) {
    WorkFolder folder;
    const auto tone = writeTone(folder.path, f.rate, f.channels, f.seconds);
    const fs::path out = folder.path / ("out." + f.container);
    runFFmpeg({"-f", "s16le", "-ar", std::to_string(f.rate), "-ac", std::to_string(f.channels), "-i", tone.string(),
               "-c:a", "aac", "-b:a", fmt::format("{}k", 64 * f.channels), "-f", f.container, out.string()},
              folder.path / "ffmpeg.log");
    return readAll(out);
}

std::vector<Unit> unitsOf(std::span<const uint8_t> ts, MPEGTransportStream::Kind kind) {
    MPEGTransportStream demuxer;
    TimestampUnwrapper clock;
    std::vector<Unit> units;
    for (auto& packet : demuxer.demux(ts, true)) {
        if (!(packet.kind == kind) || !packet.pts) continue;
        units.push_back({clock.unwrap(*packet.pts), std::move(packet.data)});
    }
    return units;
}

}  // namespace velmorant::test
