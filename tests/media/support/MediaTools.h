#pragma once
// The command-line peers of the media tests (ffmpeg, ffprobe, heif-enc), run as child
// processes to make fixtures and to read what the prober reads. Without a tool a test skips,
// unless the environment variable CI is set, where it fails.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmorant::test {

/// The full path of a program on PATH, or empty.
std::string findTool(const std::string& name);

/// Runs the tool with `arguments`; its standard output, or absent when it failed.
std::optional<std::string> runTool(const std::string& name, const std::vector<std::string>& arguments);

/// Runs ffmpeg (quiet, overwriting); throws std::runtime_error with its messages on failure.
void ffmpeg(const std::vector<std::string>& arguments);

/// ffprobe's JSON for the file's format and streams.
nlohmann::json ffprobe(const std::filesystem::path& file);

#define REQUIRE_TOOL(name)                                                                   \
    do {                                                                                     \
        if (::velmorant::test::findTool(name).empty()) {                                     \
            if (std::getenv("CI")) FAIL() << name << " is not installed (scripts/setup)";    \
            GTEST_SKIP() << name << " is not installed; run scripts/setup";                  \
        }                                                                                    \
    } while (0)

}  // namespace velmorant::test
