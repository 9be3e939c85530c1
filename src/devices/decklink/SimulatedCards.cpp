/*
 * Puts simulated cards in the driver's place. The environment's text is parsed into a count, that
 * many cards are plugged into a simulated Api, and the same cards go to a feed whose thread sends
 * pictures and tone to their inputs. The Api handed out owns the feed, so the thread is stopped
 * and joined when the last holder lets go. On every tick the feed reads an input's state afresh
 * and queues the picture on that input, whose own thread makes the callback. Stream counters and
 * prepared pictures stay on the feed's thread; the mutex guards the stop flag.
 */
#include "devices/decklink/SimulatedCards.h"

#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <pthread.h>

#include "base/ThreadPriority.h"
#include "diagnostics/AppLog.h"

namespace velmorant::decklink {

namespace {

constexpr std::string_view prefix = "decklink:";

/// The driver's Api over the simulated cards, keeping their feed as long as anyone holds it.
class SimulatedCardsApi final : public Api {
public:
    SimulatedCardsApi(std::shared_ptr<SimulatedDeckLinkApi> api, std::unique_ptr<SimulatedCardFeed> feed)
        : api_(std::move(api)), feed_(std::move(feed)) {}
    bool driverAvailable() override { return api_->driverAvailable(); }
    std::shared_ptr<Discovery> createDiscovery() override { return api_->createDiscovery(); }
    std::optional<std::string> apiVersion() override { return api_->apiVersion(); }
    std::vector<std::shared_ptr<DeckLink>> devices() override { return api_->devices(); }

private:
    const std::shared_ptr<SimulatedDeckLinkApi> api_;
    // Members end in reverse order, so the feed's thread has been joined before api_ is released.
    const std::unique_ptr<SimulatedCardFeed> feed_;
};

struct YCbCr {
    int y, cb, cr;
};

/// BT.709 limited range at 10 bits of an RGB colour with components from 0 to 1.
YCbCr fromRGB(double r, double g, double b) {
    // The weights add up to 1, so a grey has y equal to r, g and b and both chroma values at 512.
    // White gives 64 + 876 = 940 and black 64; the divisors bring the colour differences to half a
    // unit either way, so chroma stays within 64 to 960.
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    return {int(std::lround(64 + 876 * y)), int(std::lround(512 + 896 * (b - y) / 1.8556)),
            int(std::lround(512 + 896 * (r - y) / 1.5748))};
}

/// The colour of pixel (x, y) of picture `index`: 75 % bars over the top two thirds, a grey ramp
/// below, and a white box that moves along the bars from one picture to the next.
YCbCr patternAt(int64_t x, int64_t y, int64_t width, int64_t height, int index) {
    const int64_t box = height / 6;
    // Index 0 puts the box at the left edge and the last index at the right one: at 1920 by 1080
    // the box is 180 wide and moves from 0 to 1740 in seven steps, over rows 270 to 449.
    const int64_t boxX = (width - box) * index / (SimulatedCardFeed::picturesInCycle - 1);
    const int64_t boxY = height / 3 - box / 2;
    if (x >= boxX && x < boxX + box && y >= boxY && y < boxY + box) return fromRGB(1, 1, 1);
    if (y >= height * 2 / 3) {
        // Dividing by width - 1 lets the last column reach full white.
        const double level = double(x) / double(width - 1);
        return fromRGB(level, level, level);
    }
    static constexpr std::array<std::array<double, 3>, 8> bars{
        {{.75, .75, .75}, {.75, .75, 0}, {0, .75, .75}, {0, .75, 0}, {.75, 0, .75}, {.75, 0, 0}, {0, 0, .75}, {0, 0, 0}}};
    // At a width of 1920 a bar is 240 pixels wide: x = 239 gives 0, 240 gives 1 and 1919 gives 7,
    // so x below width stays inside the table.
    const auto& bar = bars[size_t(x * 8 / width)];
    return fromRGB(bar[0], bar[1], bar[2]);
}

/// A sine of 1 kHz at -20 dBFS: one period at 48 kHz, at `bitDepth` bits.
std::array<int32_t, 48> toneTable(int bitDepth) {
    std::array<int32_t, 48> table{};
    // A tenth of full scale is -20 dB. At 16 bits the peak is 3276.7, so entry 12, the top of the
    // sine, is 3277. The shift is done in 64 bits because 32-bit samples need 1 << 31.
    const double peak = 0.1 * double((int64_t(1) << (bitDepth - 1)) - 1);
    for (size_t n = 0; n < table.size(); ++n)
        table[n] = int32_t(std::lround(peak * std::sin(2 * M_PI * double(n) / double(table.size()))));
    return table;
}

}  // namespace

std::optional<int> SimulatedCards::requestedCount(const char* value) {
    if (!value) return std::nullopt;
    const std::string_view text(value);
    // A text shorter than the prefix gives a shorter piece, which simply compares unequal; past
    // this check the prefix can be cut off without going out of range.
    if (text.substr(0, prefix.size()) != prefix) return std::nullopt;
    const std::string_view digits = text.substr(prefix.size());
    // One digit is read, so "decklink:12" and "decklink:0" are refused. The comparison with '0' +
    // maximumCards works as long as the maximum stays at 9 or below.
    if (digits.empty() || digits.size() > 1 || digits[0] < '1' || digits[0] > '0' + maximumCards) return std::nullopt;
    return digits[0] - '0';
}

std::optional<LoadedDriver> SimulatedCards::fromEnvironment() {
    const char* value = std::getenv(environmentVariable);
    // An unset or empty variable is no request and stays silent; text that fails to parse is
    // logged as a warning, and the caller gets nothing in both cases.
    if (!value || !*value) return std::nullopt;
    const auto count = requestedCount(value);
    if (!count) {
        AppLog::shared().warning(LogCategory::device, [&] {
            return std::string(environmentVariable) + "=" + value + " not understood (decklink:1 to decklink:" +
                   std::to_string(maximumCards) + "); no simulated cards";
        });
        return std::nullopt;
    }
    AppLog::shared().notice(LogCategory::device, [&] {
        return "DeckLink: " + std::to_string(*count) + " simulated cards in place of the driver";
    });
    return driver(*count);
}

LoadedDriver SimulatedCards::driver(int count) {
    auto api = std::make_shared<SimulatedDeckLinkApi>();
    std::vector<std::shared_ptr<SimulatedDeckLink>> cards;
    for (int n = 1; n <= count; ++n) {
        // The one mode a card offers is also the feed's default. If the two differed, an input
        // opened on the card's mode would be told of a format change and get no pictures.
        auto card = SimulatedDeckLink::make("Simulated DeckLink " + std::to_string(n), 0x5100 + n,
                                            {SimulatedMode::hd1080p5994()});
        card->model = "Simulated DeckLink";
        cards.push_back(card);
        api->plug(card);
    }
    // The cards are moved into the feed after the Api has its own references, so both work on the
    // same objects. The feed's thread starts here, before any input streams.
    auto feed = std::make_unique<SimulatedCardFeed>(std::move(cards));
    return {std::make_shared<SimulatedCardsApi>(std::move(api), std::move(feed)), ""};
}

std::shared_ptr<const std::vector<uint8_t>> SimulatedCardFeed::picture(const SimulatedMode& mode, uint32_t pixelFormat,
                                                                       int index) {
    const int64_t width = mode.width, height = mode.height;
    const int64_t rowBytes = SimulatedFrame::rowBytesFor(pixelFormat, width);
    auto bytes = std::make_shared<std::vector<uint8_t>>(size_t(rowBytes * height));
    // The remainder of a negative number is negative in C++, hence the second step: -1 becomes -1,
    // then 7, while 17 becomes 1.
    const int cycleIndex = ((index % picturesInCycle) + picturesInCycle) % picturesInCycle;
    // One row at a time: luma per pixel, chroma of the even pixels (4:2:2), then packed.
    std::vector<int> luma(static_cast<size_t>(width)), cb(static_cast<size_t>(width / 2 + 1)),
        cr(static_cast<size_t>(width / 2 + 1));
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            const YCbCr c = patternAt(x, y, width, height, cycleIndex);
            luma[size_t(x)] = c.y;
            // Two neighbouring pixels share the chroma of the even one; the odd pixel adds its
            // luma alone.
            if (x % 2 == 0) {
                cb[size_t(x / 2)] = c.cb;
                cr[size_t(x / 2)] = c.cr;
            }
        }
        uint8_t* row = bytes->data() + y * rowBytes;
        if (pixelFormat == pixelFormat10BitYUV) {
            // v210: six pixels in four little-endian words of three 10-bit samples each.
            auto sample = [&](int64_t k) {  // the k-th sample of the row: Cb Y Cr Y …
                // Four samples describe two pixels: k = 5 is in pair 1 at place 1, which is the
                // luma of pixel 2.
                const int64_t pair = k / 4;
                // Rows are padded to whole blocks, so words run on past the picture and are filled
                // with zero. At a width of 1280 a row has 2592 samples, of which 2560 belong to
                // pixels.
                if (pair >= (width + 1) / 2) return 0;
                switch (k % 4) {
                    case 0: return cb[size_t(pair)];
                    case 1: return luma[size_t(2 * pair)];
                    case 2: return cr[size_t(pair)];
                    default: return 2 * pair + 1 < width ? luma[size_t(2 * pair + 1)] : 0;
                }
            };
            for (int64_t word = 0; word * 4 < rowBytes; ++word) {
                // The first sample takes the lowest ten bits, the next two follow at bits 10 and
                // 20, and the top two bits stay zero.
                const uint32_t value = uint32_t(sample(word * 3)) | uint32_t(sample(word * 3 + 1)) << 10 |
                                       uint32_t(sample(word * 3 + 2)) << 20;
                std::memcpy(row + word * 4, &value, 4);
            }
        } else {
            // 2vuy: Cb Y Cr Y, eight bits each.
            for (int64_t x = 0; x + 1 < width; x += 2) {
                // Dropping two bits turns 10-bit levels into their 8-bit counterparts: 940 becomes
                // 235, 512 becomes 128 and 64 becomes 16.
                row[x * 2] = uint8_t(cb[size_t(x / 2)] >> 2);
                row[x * 2 + 1] = uint8_t(luma[size_t(x)] >> 2);
                row[x * 2 + 2] = uint8_t(cr[size_t(x / 2)] >> 2);
                row[x * 2 + 3] = uint8_t(luma[size_t(x + 1)] >> 2);
            }
        }
    }
    return bytes;
}

class SimulatedCardFeed::Impl {
public:
    Impl(std::vector<std::shared_ptr<SimulatedDeckLink>> cards, SimulatedMode mode)
        : mode_(std::move(mode)), streams_(cards.size()), cards_(std::move(cards)) {
        // Started in the body, when every member is ready, because run uses them at once.
        thread_ = std::thread([this] { run(); });
    }

    ~Impl() {
        {
            // The flag changes under the mutex so that the feed cannot check it, miss the change
            // and then sleep through the notification. The join then waits for a tick in progress
            // to end.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    struct Stream {
        bool streaming = false;
        /// Pictures sent since the input started streaming.
        int64_t sent = 0;
        bool formatTold = false;
    };

    int64_t frameNanos(int64_t frames) const {
        // Worked out from the frame number rather than added up, so rounding does not build up:
        // frame 1 at 59.94 is due after 16,683,333 ns. In 64 bits the product would overflow after
        // about nine million frames, within two days.
        return int64_t((__int128)frames * mode_.frameDuration * 1'000'000'000 / mode_.timeScale);
    }
    int64_t samplesBefore(int64_t frame) const {
        // At 59.94 a picture is worth 800.8 samples. Rounding the running total down gives 0, 800,
        // 1601, 2402, 3203 and 4004, so packets hold 800 or 801 samples and no fraction is lost
        // over time.
        return int64_t((__int128)frame * 48000 * mode_.frameDuration / mode_.timeScale);
    }

    void run() {
        pthread_setname_np(pthread_self(), "decklink.feed");
        ThreadPriority::applyToCurrentThread(ThreadPriority::Class::userInteractive);
        const auto start = std::chrono::steady_clock::now();
        for (int64_t tick = 0;; ++tick) {
            {
                std::unique_lock lock(mutex_);
                // Late ticks (a busy machine) are sent at once, as a card keeps its own clock.
                if (wake_.wait_until(lock, start + std::chrono::nanoseconds(frameNanos(tick)), [this] { return stopping_; }))
                    return;
            }
            // Sent without the mutex, so the destructor can set its flag meanwhile. Every card
            // needs an input here, which one from makeOutput does not have.
            for (size_t n = 0; n < cards_.size(); ++n) send(*cards_[n]->simulatedInput, streams_[n]);
        }
    }

    void send(SimulatedInput& input, Stream& stream) {
        const SimulatedInput::State state = input.state();
        const bool streaming = state.streaming && !state.paused && state.callbackRegistered;
        if (!streaming) {
            // Stopping clears the counters, so the next start begins at picture 0 and may tell the
            // format again. A pause or a missing callback keeps them, and numbering goes on where
            // it was.
            if (!state.streaming) stream = Stream{};
            return;
        }
        if (!stream.streaming) stream = Stream{true, 0, false};
        if (state.mode != mode_.code) {
            // Opened on another mode: the card tells what it sees, as its format detection does.
            if (!stream.formatTold) input.changeFormat(eventDisplayModeChanged, mode_.code, detected10BitDepth);
            // Told once per streaming run; pictures begin when the receiver enables the mode that
            // was reported.
            stream.formatTold = true;
            return;
        }
        const int64_t index = stream.sent++;
        auto frame = std::make_shared<SimulatedFrame>();
        frame->frameWidth = mode_.width;
        frame->frameHeight = mode_.height;
        frame->frameFormat = state.pixelFormat;
        frame->frameRowBytes = SimulatedFrame::rowBytesFor(state.pixelFormat, mode_.width);
        frame->frameDuration = mode_.frameDuration;
        frame->frameTimeScale = mode_.timeScale;
        // Times count in units of the mode's time scale: picture 2 is at 2002 of 60000.
        frame->time = index * mode_.frameDuration;
        frame->hardwareTime = 1'000'000 + index * mode_.frameDuration;
        // The frame shares the prepared buffer instead of copying it, so the pixels must stay
        // unchanged after they are built.
        frame->sharedPixels = pictureFor(state.pixelFormat, int(index % picturesInCycle));
        input.deliver(std::move(frame), state.audioEnabled ? sound(state, index) : nullptr);
    }

    std::shared_ptr<SimulatedAudioPacket> sound(const SimulatedInput::State& state, int64_t index) {
        // Any sample type other than 16 is sent as 32-bit samples.
        const int bitDepth = state.audioSampleType == 16 ? 16 : 32;
        const int channels = int(state.audioChannels);
        const int64_t first = samplesBefore(index), frames = samplesBefore(index + 1) - first;
        auto packet = std::make_shared<SimulatedAudioPacket>();
        packet->frames = frames;
        packet->time = first;
        packet->timeScaleOfTime = 48000;
        const size_t bytesPerSample = size_t(bitDepth / 8);
        packet->data.resize(size_t(frames * channels) * bytesPerSample);
        const auto& table = bitDepth == 16 ? tone16_ : tone32_;
        uint8_t* out = packet->data.data();
        for (int64_t s = 0; s < frames; ++s) {
            // The tone's position comes from the sample number since the start, so the sine runs
            // on across packets: picture 1 starts at sample 800, which is entry 32.
            const int32_t value = table[size_t((first + s) % int64_t(table.size()))];
            const int16_t narrow = int16_t(value);
            for (int c = 0; c < channels; ++c, out += bytesPerSample)
                std::memcpy(out, bitDepth == 16 ? static_cast<const void*>(&narrow) : &value, bytesPerSample);
        }
        return packet;
    }

    std::shared_ptr<const std::vector<uint8_t>> pictureFor(uint32_t pixelFormat, int index) {
        // The first request for a pixel format draws the whole cycle on the feed's thread. That
        // tick may take long, and the ticks that fell due meanwhile follow at once.
        auto& cycle = pictures_[pixelFormat];
        if (cycle.empty())
            for (int i = 0; i < picturesInCycle; ++i) cycle.push_back(picture(mode_, pixelFormat, i));
        return cycle[size_t(index)];
    }

    const SimulatedMode mode_;
    // Touched on the feed's thread only.
    std::vector<Stream> streams_;
    std::map<uint32_t, std::vector<std::shared_ptr<const std::vector<uint8_t>>>> pictures_;
    const std::array<int32_t, 48> tone16_ = toneTable(16), tone32_ = toneTable(32);
    // Declared after streams_, and so initialised after it: streams_ takes its size from the
    // vector that is moved away here.
    const std::vector<std::shared_ptr<SimulatedDeckLink>> cards_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

SimulatedCardFeed::SimulatedCardFeed(std::vector<std::shared_ptr<SimulatedDeckLink>> cards, SimulatedMode mode)
    : impl_(std::make_unique<Impl>(std::move(cards), std::move(mode))) {}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that class.
SimulatedCardFeed::~SimulatedCardFeed() = default;

}  // namespace velmorant::decklink
