// The clip preview's playback over a movie with a tone that the ffmpeg command line makes: its
// sound reaches an output the test pulls from, and stops with the pause, without widgets.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QString>

#include "FFmpegCommandLine.h"
#include "replay/AudioOutput.h"
#include "support/TestSupport.h"
#include "ui/playlists/model/ClipPlayback.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;

using test::run;

/// A 4 s movie with a 440 Hz tone at 44.1 kHz, made once per machine.
fs::path toneMovie(std::string& error) {
    const fs::path folder = test::sharedFixtureFolder(
        "velmorant-clip-pane-tone",
        [](const fs::path& folder, std::string& why) {
            return run({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25", "-f", "lavfi", "-i",
                        "sine=frequency=440:sample_rate=44100", "-t", "4", "-c:v", "prores_ks", "-profile:v", "2",
                        "-pix_fmt", "yuv422p10le", "-c:a", "pcm_s16le", "-ac", "2",
                        QString::fromStdString((folder / "Tone.mov").string())},
                       why);
        },
        &error);
    return folder.empty() ? folder : folder / "Tone.mov";
}

/// A sound output the test pulls from itself.
class PulledOutput final : public AudioOutput {
public:
    void setRender(Render render) override { render_ = std::move(render); }
    void setConfigurationChangeHandler(std::function<void()>) override {}
    std::optional<std::string> start() override {
        started = true;
        return std::nullopt;
    }
    void stop() override { started = false; }
    bool selectDevice(const std::optional<std::string>&) override { return true; }
    void reconnect() override {}
    void setVolume(double) override {}
    /// The loudest sample of the next `frames` frames, left and right.
    std::pair<float, float> pull(int64_t frames) {
        std::vector<float> out(size_t(frames) * 2, 1.0f);
        render_(out.data(), frames);
        std::pair<float, float> peak{0, 0};
        for (int64_t i = 0; i < frames; ++i) {
            peak.first = std::max(peak.first, std::abs(out[size_t(i) * 2]));
            peak.second = std::max(peak.second, std::abs(out[size_t(i) * 2 + 1]));
        }
        return peak;
    }
    bool started = false;

private:
    Render render_;
};

TEST(ClipPreviewSound, APlayingMoviesSoundReachesTheOutputAndStopsWithThePause) {
    std::string error;
    const fs::path movie = toneMovie(error);
    if (movie.empty()) GTEST_SKIP() << error;
    PulledOutput* output = nullptr;
    auto playback = makeFilePlayback(QString::fromStdString(movie.string()), [&] {
        auto made = std::make_unique<PulledOutput>();
        output = made.get();
        return made;
    });
    ASSERT_TRUE(test::waitFor([&] { return playback->state().duration > 0 || playback->state().error; }));
    ASSERT_FALSE(playback->state().error);
    EXPECT_EQ(output, nullptr);  // no output until the movie plays
    playback->play();
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(output->started);
    // The tone is at -18 dBFS or so: well above silence on both sides.
    ASSERT_TRUE(test::waitFor([&] {
        const auto [left, right] = output->pull(480);
        return left > 0.05f && right > 0.05f;
    }, 10000));
    playback->pause();
    ASSERT_TRUE(test::waitFor([&] { return !playback->state().playing; }));
    // What was queued is dropped at the pause: silence, not the ones the pull pre-filled.
    output->pull(48000);
    EXPECT_EQ(output->pull(480), (std::pair<float, float>{0, 0}));
}

}  // namespace
}  // namespace velmorant
