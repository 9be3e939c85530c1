/*
 * Drives the playback engine by hand, with no audio device involved. The engine hands its render
 * callback and its configuration handler to a fake output, which keeps them in a state shared with
 * the test. A test queues samples, calls the render callback itself and compares the floats that
 * come back. Most checks use numbered frames, so a value tells which queued frame was played and
 * which were dropped. Sizes are in frames at 48000 Hz, with two floats to a frame on the way out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "replay/AudioPlaybackEngine.h"
#include "support/TestSupport.h"

using namespace velmorant;

namespace {

/// An output with a few named devices whose render and configuration change the test drives.
class FakeOutput final : public AudioOutput {
public:
    // Held by shared pointer because the engine owns the output itself: this is the test's
    // remaining way to reach the callbacks and counters.
    struct State {
        Render render;
        std::function<void()> configurationChanged;
        std::set<std::string> devices{"default", "usb"};
        std::string device = "default";
        int starts = 0, reconnects = 0;
        bool failStart = false;
        double volume = 0;
    };
    explicit FakeOutput(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void setRender(Render render) override { state_->render = std::move(render); }
    void setConfigurationChangeHandler(std::function<void()> h) override { state_->configurationChanged = std::move(h); }
    // A returned string is the reason for failure and nullopt means success. A failed start leaves
    // the counter alone.
    std::optional<std::string> start() override {
        if (state_->failStart) return "no device";
        ++state_->starts;
        return std::nullopt;
    }
    void stop() override {}
    bool selectDevice(const std::optional<std::string>& uid) override {
        // The comma operator assigns first and then returns true, so no id means the default
        // device.
        if (!uid) return state_->device = "default", true;
        // An unknown id returns before `device` is touched, so the earlier choice stays in place.
        if (!state_->devices.contains(*uid)) return false;
        state_->device = *uid;
        return true;
    }
    void reconnect() override { ++state_->reconnects; }
    void setVolume(double v) override { state_->volume = v; }

private:
    std::shared_ptr<State> state_;
};

struct Player {
    /// At unity gain, so that rendered samples read back as they were queued.
    Player() { engine.setVolume(1.0); }

    // Must stay declared before `engine`: members are initialised in declaration order, and the
    // engine's output copies this pointer.
    std::shared_ptr<FakeOutput::State> state = std::make_shared<FakeOutput::State>();
    AudioPlaybackEngine engine{std::make_unique<FakeOutput>(state)};

    /// Renders `frames` and returns them interleaved.
    std::vector<float> pull(int64_t frames) {
        // The filler lies outside what the tests queue, so a sample that render fails to write
        // shows up as -9 and can't pass for silence.
        std::vector<float> out(size_t(frames) * 2, -9.0f);
        state->render(out.data(), frames);
        return out;
    }
};

/// Stereo frames whose left sample is its 1-based number and right its negative.
std::vector<float> numbered(int64_t frames, int64_t first = 1) {
    // `numbered(2, 5)` gives 5, -5, 6, -6. Passing `first` lets a second batch carry on the count
    // of an earlier one.
    std::vector<float> s;
    for (int64_t i = 0; i < frames; ++i) s.push_back(float(first + i)), s.push_back(-float(first + i));
    return s;
}

template <class T>
std::vector<uint8_t> bytes(const std::vector<T>& samples) {
    // Keeps the host's byte order, so the integer packets below are little-endian on a
    // little-endian machine.
    std::vector<uint8_t> b(samples.size() * sizeof(T));
    std::memcpy(b.data(), samples.data(), b.size());
    return b;
}

}  // namespace

TEST(AudioPlaybackEngineTest, EnqueueBeforeStartIsIgnoredAndSoundWaitsForFortyMilliseconds) {
    Player p;
    // The gain is the player's own: the device plays at unity.
    EXPECT_DOUBLE_EQ(p.state->volume, 1.0);
    p.engine.enqueue(numbered(4000));
    EXPECT_EQ(p.engine.queued(), 0);
    p.engine.start();
    // 40 ms at 48000 Hz is 1920 frames, so this is one short of the threshold.
    p.engine.enqueue(numbered(1919));
    auto silent = p.pull(256);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float v) { return v == 0; }));
    EXPECT_EQ(p.engine.underruns(), 0);
    // The frame that completes the 1920. Playback then begins at frame 1, which shows that the
    // silent pull above consumed nothing.
    p.engine.enqueue(numbered(1, 1920));
    auto out = p.pull(4);
    EXPECT_EQ(out, (std::vector<float>{1, -1, 2, -2, 3, -3, 4, -4}));
}

TEST(AudioPlaybackEngineTest, TheVolumeScalesWhatIsRenderedAndOnlyThat) {
    {
        AudioPlaybackEngine fresh;
        EXPECT_FLOAT_EQ(fresh.volume(), 0.8f);
    }
    struct Case {
        double volume;
        float left;
    };
    // Gains are clamped to 0…1: 2.5 and infinity give 1, while -1, minus infinity and NaN give 0.
    // The queued samples are all 1.0, so the output equals the gain.
    const Case cases[] = {{0.5, 0.5f}, {0.0, 0.0f}, {1.0, 1.0f}, {2.5, 1.0f}, {-1.0, 0.0f},
                          {std::nan(""), 0.0f}, {INFINITY, 1.0f}, {-INFINITY, 0.0f}};
    for (const auto& c : cases) {
        Player p;
        p.engine.start();
        p.engine.enqueue(std::vector<float>(1920 * 2, 1.0f));
        // Set after the samples are queued, so the expected values hold only if the gain is
        // applied while rendering.
        p.engine.setVolume(c.volume);
        // One frame more than was queued, so the last one falls into the underrun.
        const auto out = p.pull(1921);
        EXPECT_FLOAT_EQ(out[0], c.left) << c.volume;
        EXPECT_FLOAT_EQ(out[1], c.left) << c.volume;
        // The silence after an underrun stays silent.
        EXPECT_EQ(out[1920 * 2], 0.0f) << c.volume;
        EXPECT_EQ(p.state->volume, 1.0) << c.volume;
    }
}

TEST(AudioPlaybackEngineTest, OneSecondAtOnceKeepsOnlyTheNewestQuarterSecond) {
    Player p;
    p.engine.start();
    p.engine.enqueue(numbered(48000));
    EXPECT_EQ(p.engine.bufferedFrames(), 12000);
    // Counts the frames accepted, including those the cap dropped: 48000 came in and the newest
    // 12000 remain, which makes 36001 the first one heard.
    EXPECT_EQ(p.engine.queued(), 48000);
    EXPECT_EQ(p.pull(1)[0], 36001.0f);
    // The cap also drops from what was already queued.
    p.engine.enqueue(numbered(100, 50000));
    EXPECT_EQ(p.engine.bufferedFrames(), 12000);
    EXPECT_EQ(p.pull(1)[0], 36101.0f);  // 11999 left + 100 new, 99 oldest dropped
}

TEST(AudioPlaybackEngineTest, UnderrunPlaysWhatIsThereThenSilenceUntilPrimedAgain) {
    Player p;
    p.engine.start();
    p.engine.enqueue(numbered(2000));
    p.pull(1700);
    ASSERT_EQ(p.engine.bufferedFrames(), 300);
    // The 300 frames left over are played and the other 212 are silence. In the interleaved output
    // the silence starts at index 600.
    auto out = p.pull(512);
    EXPECT_EQ(out[0], 1701.0f);
    EXPECT_EQ(out[299 * 2], 2000.0f);
    EXPECT_TRUE(std::all_of(out.begin() + 600, out.end(), [](float v) { return v == 0; }));
    EXPECT_EQ(p.engine.underruns(), 1);
    EXPECT_FALSE(p.engine.primed());
    // 1000 frames are under the 1920 needed after an underrun, so they wait. The 920 added below
    // complete the amount and playback starts at their first frame.
    p.engine.enqueue(numbered(1000, 1));
    auto quiet = p.pull(512);
    EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](float v) { return v == 0; }));
    EXPECT_EQ(p.engine.underruns(), 1);  // silence while priming is no underrun
    p.engine.enqueue(numbered(920, 1001));
    EXPECT_EQ(p.pull(1)[0], 1.0f);
}

TEST(AudioPlaybackEngineTest, IntegerPacketsBecomeStereoFloat) {
    Player p;
    p.engine.start();
    // Mono 16-bit plays on both sides.
    std::vector<int16_t> mono(1920, -16384);
    p.engine.enqueue(bytes(mono), 1920, AudioFormat{48000, 1, 16});
    auto a = p.pull(1);
    EXPECT_EQ(a, (std::vector<float>{-0.5f, -0.5f}));
    // Without this the next pull would return mono frames that are still queued.
    p.engine.flush();
    // Four 32-bit channels play the first two.
    std::vector<int32_t> quad;
    // Against a full scale of 2^31 the first two channels are 0.5 and -0.25. The other two are
    // close to full scale, so mixing them in or stepping by the wrong width would change the
    // result.
    for (int i = 0; i < 1920; ++i) quad.insert(quad.end(), {1 << 30, -(1 << 29), 2147483647, -2147483647});
    p.engine.enqueue(bytes(quad), 1920, AudioFormat{48000, 4, 32});
    EXPECT_EQ(p.pull(1), (std::vector<float>{0.5f, -0.25f}));
    p.engine.flush();
    // Packed 24-bit is read at its own width.
    std::vector<uint8_t> s24;
    // Little-endian 0xC00000 is -4194304, and divided by 8388608 that is -0.5.
    for (int i = 0; i < 1920 * 2; ++i) s24.insert(s24.end(), {0x00, 0x00, 0xC0});  // -0.5
    p.engine.enqueue(s24, 1920, AudioFormat{48000, 2, 24});
    EXPECT_EQ(p.pull(1), (std::vector<float>{-0.5f, -0.5f}));
}

TEST(AudioPlaybackEngineTest, MalformedPacketsAreDropped) {
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        int64_t frames;
        AudioFormat format;
    };
    // Apart from the first case the data is large enough for its frames, so the refusal must come
    // from the channel count, the frame count or the bit depth.
    std::vector<Case> cases{
        {"shorter than its frames", std::vector<uint8_t>(1920 * 4 - 1), 1920, {48000, 2, 16}},
        {"no channels", std::vector<uint8_t>(1920 * 4), 1920, {48000, 0, 16}},
        {"no frames", std::vector<uint8_t>(1920 * 4), 0, {48000, 2, 16}},
        {"8-bit", std::vector<uint8_t>(1920 * 2), 1920, {48000, 2, 8}},
        {"20-bit", std::vector<uint8_t>(1920 * 8), 1920, {48000, 2, 20}},
    };
    // A new player for each case, so that one packet wrongly accepted can't upset the counts of
    // the next.
    for (auto& c : cases) {
        Player p;
        p.engine.start();
        p.engine.enqueue(c.data, c.frames, c.format);
        EXPECT_EQ(p.engine.queued(), 0) << c.name;
        EXPECT_EQ(p.engine.bufferedFrames(), 0) << c.name;
    }
}

TEST(AudioPlaybackEngineTest, DeviceChoiceKeepsARunningPlayerOnItsDeviceWhenTheIdIsUnknown) {
    Player p;
    test::LogCapture log;
    p.engine.start();
    EXPECT_TRUE(log.contains("Audio monitoring started"));
    EXPECT_TRUE(p.engine.setOutputDevice(std::string("usb")));
    EXPECT_EQ(p.state->device, "usb");
    EXPECT_FALSE(p.engine.setOutputDevice(std::string("gone")));
    EXPECT_EQ(p.state->device, "usb");
    EXPECT_TRUE(p.engine.running());
    EXPECT_TRUE(p.engine.setOutputDevice(std::nullopt));
    EXPECT_EQ(p.state->device, "default");
}

TEST(AudioPlaybackEngineTest, ConfigurationChangeStopsUntilTheNextStartReconnects) {
    Player p;
    test::LogCapture log;
    p.engine.start();
    p.engine.enqueue(numbered(3000));
    // Plays the part of the output reporting a change. The engine stops and drops the 3000 queued
    // frames.
    p.state->configurationChanged();
    EXPECT_FALSE(p.engine.running());
    EXPECT_TRUE(p.engine.needsReconnect());
    EXPECT_EQ(p.engine.bufferedFrames(), 0);
    EXPECT_TRUE(log.contains("Audio output changed: playback restarts on it"));
    // A stopped engine ignores packets, as it does before its first start.
    p.engine.enqueue(numbered(3000));
    EXPECT_EQ(p.engine.bufferedFrames(), 0);
    p.engine.start();
    EXPECT_EQ(p.state->reconnects, 1);
    EXPECT_TRUE(p.engine.running());
    EXPECT_FALSE(p.engine.needsReconnect());
}

TEST(AudioPlaybackEngineTest, FailedStartStaysStoppedAndSaysWhy) {
    Player p;
    test::LogCapture log;
    // Reaches the output already inside the engine through the shared state, and has to be set
    // before `start()`.
    p.state->failStart = true;
    p.engine.start();
    EXPECT_FALSE(p.engine.running());
    EXPECT_TRUE(log.contains("Audio engine failed to start: no device"));
}

TEST(AudioPlaybackEngineTest, NullOutputKnowsOnlyTheDefaultDevice) {
    // No output is passed in, yet the engine starts and keeps running after it refuses an unknown
    // device.
    AudioPlaybackEngine engine;
    engine.start();
    EXPECT_TRUE(engine.running());
    EXPECT_TRUE(engine.setOutputDevice(std::nullopt));
    EXPECT_FALSE(engine.setOutputDevice(std::string("anything")));
    EXPECT_TRUE(engine.running());
}
