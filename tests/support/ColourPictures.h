#pragma once
// Small still pictures (red.png, green.png and blue.png, 32 × 18) made once per machine by
// ffmpeg and read back by ffprobe, for tests that put real files into a media library.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace velmorant::test {

/// The folder of the pictures; empty (with a test failure) when ffmpeg could not make them.
inline const std::filesystem::path& colourPictures() {
    static const std::filesystem::path folder = [] {
        std::string error;
        auto made = sharedFixtureFolder(
            "velmorant-colour-pictures-v1",
            [](const std::filesystem::path& scratch, std::string& failure) {
                for (const char* colour : {"red", "green", "blue"}) {
                    const auto file = scratch / (std::string(colour) + ".png");
                    const std::string quoted = "'" + file.string() + "'";
                    commandOutput("ffmpeg -v error -nostdin -y -f lavfi -i color=c=" + std::string(colour) +
                                  ":s=32x18 -frames:v 1 " + quoted + " 2>&1");
                    const std::string width = commandOutput(
                        "ffprobe -v error -show_entries stream=width -of default=noprint_wrappers=1:nokey=1 " + quoted);
                    if (width.rfind("32", 0) != 0) {
                        failure = file.filename().string() + " came out unreadable";
                        return false;
                    }
                }
                return true;
            },
            &error);
        EXPECT_EQ(error, "");
        return made;
    }();
    return folder;
}

}  // namespace velmorant::test
