#pragma once
// Video and audio files made by the ffmpeg command line, and what ffprobe reads back from them.
#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace velmorant::test {

/// Runs a shell command; true when it exited with 0.
inline bool shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

inline std::string shellQuoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

struct VideoFixture {
    std::string rate = "30000/1001";
    double seconds = 6.0;
    int rotation = 0;
    double startOffset = 0;
    bool withAudio = false;
};

/// H.264 with B-frames in MP4.
inline bool makeVideo(const std::filesystem::path& path, const VideoFixture& f) {
    std::string command = "ffmpeg -nostdin -y -v error -f lavfi -i testsrc=size=160x90:rate=" + f.rate;
    if (f.withAudio) command += " -f lavfi -i sine=frequency=440:sample_rate=48000";
    command += " -t " + std::to_string(f.seconds) + " -c:v libx264 -preset ultrafast -bf 3 -g 24 -pix_fmt yuv420p";
    if (f.withAudio) command += " -c:a aac";
    if (f.startOffset > 0) command += " -output_ts_offset " + std::to_string(f.startOffset);
    if (!f.rotation) return shell(command + " " + shellQuoted(path));
    // The display matrix is set by a stream copy (an encode would turn the picture instead).
    const auto plain = path.string() + ".plain.mp4";
    const bool made = shell(command + " " + shellQuoted(plain)) &&
                      shell("ffmpeg -nostdin -y -v error -i " + shellQuoted(plain) + " -map 0 -c copy -metadata:s:v:0 rotate=" +
                            std::to_string(f.rotation) + " " + shellQuoted(path));
    std::filesystem::remove(plain);
    return made;
}

/// AAC in M4A (or any container the extension names), 48 kHz.
inline bool makeAudio(const std::filesystem::path& path, double seconds, double startOffset = 0,
                      const std::string& codec = "aac") {
    std::string command = "ffmpeg -nostdin -y -v error -f lavfi -i sine=frequency=440:sample_rate=48000 -t " +
                          std::to_string(seconds) + " -c:a " + codec;
    if (startOffset > 0) command += " -output_ts_offset " + std::to_string(startOffset);
    return shell(command + " " + shellQuoted(path));
}

/// ffprobe's streams and format of a file, as JSON (null when it cannot read it).
inline nlohmann::json probe(const std::filesystem::path& path) {
    const std::string command = "ffprobe -v error -show_streams -show_format -of json " + shellQuoted(path);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return nullptr;
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
    return nlohmann::json::parse(out, nullptr, false);
}

}  // namespace velmorant::test
