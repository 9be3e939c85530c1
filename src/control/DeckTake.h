#pragma once
// Take puts what Preview shows on Program; Back returns Program to its normal source or, while
// the delay builds and media holds Program, cues the delay to take Program once it is ready.
#include <optional>
#include <string>
#include <utility>

#include "control/DeckModel.h"

namespace velmorant {

/// The name of the notification a take posts; kept as the identifier listeners know.
inline constexpr const char* deckDidTakeNotification = "Velmorant.deckDidTake";

/// Why Take may not act: none when it may; a present none when it is refused without a
/// message; else the title and detail the caller posts.
using TakeRefusal = std::optional<std::optional<std::pair<std::string, std::string>>>;

/// Take may act now (the Take control enables itself by it).
bool canTake(const DeckValues& values);
TakeRefusal takeRefusal(const DeckValues& values);
/// T: puts Preview's source on Program; nothing when Take may not act or a take is armed.
void take(DeckModel& model);
/// Back.
void returnToProgram(DeckModel& model);
/// The delay builds, Program normally shows it, and media holds Program meanwhile.
bool backCuesDelay(const DeckValues& values);
/// The delay is switched on but nothing records yet, the live input is on Program, the deck is
/// parked and no archive is open: Back waits for recording.
bool backWaitsForCapture(const DeckValues& values);
/// "Delay cued", with the time left and what stays on Program.
void postDelayCuedNote(DeckModel& model);

}  // namespace velmorant
