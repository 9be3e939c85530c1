#pragma once
// What Program, Preview and the deck show now, as the monitors, the status lamps, the banners and
// the deck's controls read them: the delay's figures, the deck's values, what holds Program,
// the notes on what viewers see, and whether Take, Back and the return to live may act. The
// answers join the program, delay, switching, media and recording states with the settings and
// the engines' edit list, so they are the model's to give; a view that reads them takes this
// instead of the whole model. Main thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "app/ProgramStatusTexts.h"
#include "base/Json.h"
#include "control/DeckTake.h"
#include "control/DeckTransport.h"
#include "program/ProgramSource.h"
#include "replay/ReplaySpeed.h"

namespace velmorant {

class ProgramTimeline;
struct DelayFigures;

class ProgramStatusQueries {
public:
    /// The delay figures of this moment: status, clocks, settings and the engines' edit list.
    virtual DelayFigures delayFigures() const = 0;
    /// The model's values as the deck reads them, now.
    virtual DeckValues deckValues() const = 0;
    /// Media of the Holding playlist on Program: what plays.
    struct HoldingOnAir {
        std::string name;
        bool isImage = false;
        bool operator==(const HoldingOnAir&) const = default;
    };
    virtual std::optional<HoldingOnAir> holdingOnAir() const = 0;
    /// None: `source` can be put on Program.
    virtual std::optional<std::string> programSourceUnavailableReason(ProgramSource source) const = 0;
    virtual bool switcherLiveIsOnAir() const = 0;
    virtual ProgramStatusTexts::Inputs programStatusInputs() const = 0;
    virtual std::string programAccessibilitySummary() const = 0;
    virtual std::string onAirTitle() const = 0;
    virtual std::optional<std::string> emergencyViewerNote() const = 0;
    /// The emergency fallback is a media item the library holds and has not marked missing.
    virtual bool emergencyFallbackShowsMedia() const = 0;
    /// The emergency fallback is a media item the library no longer holds.
    virtual bool emergencyFallbackMediaIsMissing() const = 0;
    virtual bool mediaPreviewIsOnProgram() const = 0;
    /// "Then: next item", …: what follows the media item on Program.
    virtual std::optional<std::string> mediaThenDescription() const = 0;
    virtual ProgramSource previewSource() const = 0;
    virtual bool canTake() const = 0;
    virtual TakeRefusal takeRefusal() const = 0;
    virtual DeckRefusal bladeRefusal() const = 0;
    virtual bool backWaitsForCapture() const = 0;
    /// The delay builds, Program's normal source is the delay and media holds Program: Back
    /// cues the delay.
    virtual bool backCuesDelay() const = 0;
    virtual bool deckIsParked() const = 0;
    virtual ReplaySpeed deckSpeed() const = 0;
    virtual bool deckIsPlaying() const = 0;
    virtual std::optional<int64_t> deckHeadFrame() const = 0;
    virtual std::optional<Date> deckHeadDate() const = 0;
    virtual int64_t deckFramesPerSecond() const = 0;
    /// Program is frozen by the operator or an emergency.
    virtual bool programIsHeldByOperator() const = 0;
    /// The timeline may frame what airs next.
    virtual bool upNextFramingAvailable() const = 0;
    virtual std::optional<std::string> killBypassNote() const = 0;
    virtual std::optional<std::string> removeBypassNote() const = 0;
    /// Why Hold cannot change what viewers see; none while the delay is on Program.
    virtual std::optional<std::string> holdBypassNote() const = 0;
    /// What viewers see if the recording stops now.
    virtual std::string stopRecordingOnAirMessage() const = 0;
    virtual bool canCatchUpToLive() const = 0;
    virtual bool canArmReturnAfterMedia() const = 0;
    /// The engines' edit list of the delayed Program; none without the engines.
    virtual const ProgramTimeline* programTimeline() const = 0;

protected:
    ~ProgramStatusQueries() = default;
};

}  // namespace velmorant
