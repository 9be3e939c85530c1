#pragma once
// What an input tile says and how its border looks, from plain facts about one switcher input.
// Pure: the inputs bar copies the facts from the model, the tile draws the result.
#include <optional>
#include <string>

#include "program/SwitcherState.h"

namespace velmorant {

/// Everything the tile's texts and border depend on.
struct InputTileFacts {
    SwitcherInputState input;
    bool isLive = false;
    /// On Preview, and the switcher has something to switch.
    bool isPreview = false;
    /// Program is on air from the live path, so viewers see the Live input.
    bool liveOnAir = false;
    /// A picture store is behind the tile.
    bool hasStore = false;
    bool hasSignal = false;
    /// The recording capture runs.
    bool recording = false;
    /// The idle monitor shows the inputs without recording.
    bool showsInputs = false;
    /// The input's sound reaches the mix now.
    bool heard = false;
    /// The input is the one chosen to be recorded.
    bool isRecorded = false;
    /// Some input is chosen to be recorded (otherwise the recording follows Live).
    bool recordedInputChosen = false;

    bool operator==(const InputTileFacts&) const = default;
};

namespace InputTileRules {

/// Gains at or below this are silence.
inline constexpr double silentGainDB = -60;
/// The narrowest a tile gets.
inline constexpr double minimumWidth = 72;

/// The replay input (mock, "replay") or a media input ("media:" whatever follows).
bool isReplayInput(const SwitcherInputState& input);
bool isMediaInput(const SwitcherInputState& input);

/// The note over the picture: the failure, or why there is no picture yet; none when the
/// picture speaks for itself.
std::optional<std::string> statusNote(const InputTileFacts& facts);
/// A failed capture input may be looked for again (not a media input, not the replay input).
bool canLookAgain(const SwitcherInputState& input);
/// The help of the "Look Again" button.
std::string lookAgainHelp(const SwitcherInputState& input);
/// The tooltip: the input, what its state means, and its failure.
std::string help(const InputTileFacts& facts);
/// The accessibility label ("Input 3, Wide") and value.
std::string accessibilityLabel(const SwitcherInputState& input);
std::string accessibilityValue(const InputTileFacts& facts);

/// The tally border: Live wins over Preview.
struct Border {
    enum class Kind { liveOnAir, live, preview, none };
    Kind kind = Kind::none;
    double width = 1;
    /// Inset of the corner rows from the tile's edge.
    double cornerInset = 4;
    /// The white inner ring of the Live input.
    bool innerRing = false;
    bool operator==(const Border&) const = default;
};
Border border(bool isLive, bool isPreview, bool liveOnAir);

}  // namespace InputTileRules
}  // namespace velmorant
