// The simulated cards a measurement run asks for through the environment: nothing without the
// variable, N listed inputs with it, and each input sending its pictures and sound once opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>

#include "DeckLinkTestSupport.h"
#include "devices/decklink/DeckLinkCaptureProvider.h"
#include "devices/decklink/SimulatedCards.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using namespace decklink;

/// Sets the variable for one test and puts back what was there.
class ScopedVariable {
public:
    // Null removes the variable for the scope, while an empty string sets it to empty; both are
    // cases the parser has to handle.
    explicit ScopedVariable(const char* value) {
        // The old value is copied into a string before anything changes, because setenv and
        // unsetenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(SimulatedCards::environmentVariable)) previous_ = old;
        if (value)
            setenv(SimulatedCards::environmentVariable, value, 1);
        else
            unsetenv(SimulatedCards::environmentVariable);
    }
    ~ScopedVariable() {
        if (previous_)
            setenv(SimulatedCards::environmentVariable, previous_->c_str(), 1);
        else
            unsetenv(SimulatedCards::environmentVariable);
    }

private:
    // Empty when the variable was not set, which is kept apart from a variable set to an empty
    // string, so that each is restored as it was.
    std::optional<std::string> previous_;
};

TEST(SimulatedCards, OnlyDeckLinkWithOneToEightCardsIsUnderstood) {
    // Null stands for an unset variable. The numbers sit on both sides of each limit (0 and 1, 8
    // and 9). The other rows fix the form: the prefix is case-sensitive, and nothing may follow
    // the digits, so "4x" gives no count instead of 4.
    const std::vector<std::pair<const char*, std::optional<int>>> cases{
        {nullptr, std::nullopt},        {"", std::nullopt},           {"decklink:", std::nullopt},
        {"decklink:0", std::nullopt},   {"decklink:1", 1},            {"decklink:8", 8},
        {"decklink:9", std::nullopt},   {"decklink:12", std::nullopt}, {"decklink:-1", std::nullopt},
        {"aja:2", std::nullopt},        {"DeckLink:2", std::nullopt}, {"decklink:4x", std::nullopt}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(SimulatedCards::requestedCount(value), expected) << (value ? value : "(unset)");
}

TEST(SimulatedCards, WithoutTheVariableThereAreNoneAndWithItTheProviderListsEachInput) {
    {
        ScopedVariable unset(nullptr);
        EXPECT_FALSE(SimulatedCards::fromEnvironment());
    }
    {
        // A count out of range acts like no variable at all: no driver comes back, and the count
        // is not cut down to eight.
        ScopedVariable wrong("decklink:99");
        EXPECT_FALSE(SimulatedCards::fromEnvironment());
    }
    ScopedVariable three("decklink:3");
    auto driver = SimulatedCards::fromEnvironment();
    ASSERT_TRUE(driver);
    EXPECT_TRUE(driver->unavailableReason.empty());
    // The driver is moved into the hub here, so whatever the test asks of it has to come before
    // this line.
    auto hub = DLDiscoveryHub::create(std::move(*driver));
    auto provider = DeckLinkCaptureProvider::create(*hub);
    EXPECT_TRUE(provider->availability().isAvailable());
    provider->startMonitoring();
    // The list is waited for, and a count other than three ends the test, so the loop below cannot
    // pass by running over an empty list.
    ASSERT_TRUE(test::waitFor([&] { return provider->devices().size() == 3; }));
    const auto devices = provider->devices();
    for (size_t n = 0; n < devices.size(); ++n) {
        const CaptureDeviceInfo info = devices[n]->info();
        EXPECT_EQ(info.name, "Simulated DeckLink " + std::to_string(n + 1));
        EXPECT_EQ(info.maxAudioChannels, 16);
        ASSERT_FALSE(info.inputs.empty());
        // The one mode, in 8- and 10-bit.
        const auto formats = devices[n]->supportedFormats(info.inputs.front());
        ASSERT_EQ(formats.size(), 2u);
        for (const CaptureFormat& format : formats) {
            EXPECT_EQ(format.width, 1920);
            EXPECT_EQ(format.height, 1080);
            // The rate is given as the length of one frame, 1001/60000 s, which is about 59.94
            // frames a second.
            EXPECT_EQ(format.frameRate, FrameRate(1001, 60000));
            EXPECT_EQ(format.scanMode, ScanMode::progressive);
        }
    }
    provider->shutdown();
}

TEST(SimulatedCards, AnOpenedInputSendsThePicturesInTurnWithAPicturesWorthOfSound) {
    auto driver = SimulatedCards::driver(2);
    auto cards = driver.api->devices();
    ASSERT_EQ(cards.size(), 2u);
    const SimulatedMode mode = SimulatedMode::hd1080p5994();
    auto bridge = DLCaptureDevice::create(cards[1], DLDeviceInfo(*cards[1], [] { return false; }));
    auto recorder = std::make_shared<test::BridgeRecorder>();
    recorder->keepBuffers = true;
    bridge->setDelegate(recorder);
    bridge->start(mode.code, pixelFormat10BitYUV, 1, true, 2, 32);
    constexpr size_t wanted = 5;
    // Both lists are read under the recorder's mutex, since the input may still be adding to them
    // while this thread polls.
    ASSERT_TRUE(test::waitFor([&] {
        std::lock_guard lock(recorder->mutex);
        return recorder->frames.size() >= wanted && recorder->audio.size() >= wanted;
    }, 20000));
    // The input is stopped before the mutex is taken below, so this thread never holds the lock a
    // delivery may need while it stops the input.
    bridge->stop();

    std::lock_guard lock(recorder->mutex);
    for (size_t i = 0; i < wanted; ++i) {
        const auto& frame = recorder->frames[i];
        // Times count in units of 1/60000 s: picture 4 starts at 4 * 1001 = 4004.
        EXPECT_EQ(frame.streamTime, int64_t(i) * 1001);
        EXPECT_EQ(frame.duration, 1001);
        EXPECT_EQ(frame.timeScale, 60000);
        EXPECT_TRUE(frame.hasSignal);
        ASSERT_EQ(frame.buffer->width(), 1920);
        const auto expected = SimulatedCardFeed::picture(mode, pixelFormat10BitYUV, int(i));
        // The buffer's stride may be wider than the packed row of the expected picture, so rows
        // are compared one by one, each side with its own step. Taking every 97th row checks
        // twelve of them, 0 to 1067.
        const size_t rowBytes = size_t(SimulatedFrame::rowBytesFor(pixelFormat10BitYUV, 1920));
        for (size_t y = 0; y < 1080; y += 97)
            ASSERT_EQ(std::memcmp(frame.buffer->data() + y * frame.buffer->stride(), expected->data() + y * rowBytes,
                                  rowBytes), 0) << "picture " << i << " row " << y;
    }
    // The pictures of the cycle differ (the box moves).
    EXPECT_NE(*SimulatedCardFeed::picture(mode, pixelFormat10BitYUV, 0),
              *SimulatedCardFeed::picture(mode, pixelFormat10BitYUV, 1));
    // 48 kHz at 60000/1001: 4004 sample frames in every five pictures, each packet starting where
    // the one before ended, with a tone in it.
    int64_t frames = 0;
    for (size_t i = 0; i < wanted; ++i) {
        const auto& audio = recorder->audio[i];
        EXPECT_EQ(audio.channels, 2);
        EXPECT_EQ(audio.bitDepth, 32);
        // `frames` is the total of the packets before this one, so a gap or an overlap between
        // packets shows up as a wrong start time.
        EXPECT_EQ(audio.streamTime, frames * audio.timeScale / 48000);
        frames += audio.frames;
    }
    // One picture lasts 48000 * 1001 / 60000 = 800.8 sample frames, so the packets cannot all be
    // the same size; only the total over five pictures is a whole number.
    EXPECT_EQ(frames, 4004);
    const auto& first = recorder->audio[0].data;
    int32_t loudest = 0;
    for (size_t at = 0; at + 4 <= first.size(); at += 4) {
        int32_t sample;
        std::memcpy(&sample, &first[at], 4);
        loudest = std::max(loudest, std::abs(sample));
    }
    // This is 1/32 of full scale for 32-bit samples, about -30 dB, so silence or faint noise
    // fails.
    EXPECT_GT(loudest, 1 << 26);
}

}  // namespace
}  // namespace velmorant
