#pragma once
// Simulated DeckLink cards in place of the driver, for tests and measurements on a machine
// without cards: VELMORANT_SIMULATED_CARDS=decklink:N gives N (1 to 8) single-input cards
// sending 1080p59.94 pictures with sound in real time, listed and opened like real ones.
// Without the variable nothing changes: the loader looks for the driver as always.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "devices/decklink/DeckLinkLoader.h"
#include "devices/decklink/SimulatedDeckLink.h"

namespace velmorant::decklink {

class SimulatedCardFeed;

class SimulatedCards {
public:
    static constexpr const char* environmentVariable = "VELMORANT_SIMULATED_CARDS";
    static constexpr int maximumCards = 8;

    /// The number of cards `value` asks for ("decklink:N", N from 1 to 8); nothing for a
    /// missing or empty value or one of another form.
    static std::optional<int> requestedCount(const char* value);
    /// The cards the process's environment asks for, logged; nothing when it asks for none.
    static std::optional<LoadedDriver> fromEnvironment();

    /// `count` cards named "Simulated DeckLink 1" … with persistent IDs 0x5100 + n, plugged into
    /// the returned driver, whose feed sends to every input while it streams.
    static LoadedDriver driver(int count);
};

/// The simulated cards' clock: one thread that, at the mode's rate, hands each streaming
/// input its next picture (a few prepared pictures in turn, a box moving across colour bars)
/// and the picture's worth of a 1 kHz tone on every channel the input was opened with.
class SimulatedCardFeed {
public:
    explicit SimulatedCardFeed(std::vector<std::shared_ptr<SimulatedDeckLink>> cards,
                               SimulatedMode mode = SimulatedMode::hd1080p5994());
    ~SimulatedCardFeed();
    SimulatedCardFeed(const SimulatedCardFeed&) = delete;
    SimulatedCardFeed& operator=(const SimulatedCardFeed&) = delete;

    /// One picture of the cycle in `pixelFormat` (8- or 10-bit 4:2:2), `index` modulo the cycle.
    static std::shared_ptr<const std::vector<uint8_t>> picture(const SimulatedMode& mode, uint32_t pixelFormat,
                                                               int index);
    static constexpr int picturesInCycle = 8;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velmorant::decklink
