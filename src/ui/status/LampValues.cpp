/*
 * Binds a label to the one source behind a moving lamp's value. For clock-driven lamps,
 * lampValueLeaf pairs the clock fields to watch with a function that formats the text, and a
 * ClockLeafBinding hands that text to show. The dropped-frame count comes from the diagnostics
 * signal instead. Both routes end in show, which discards unchanged texts before it tells the
 * listeners.
 */
#include "ui/status/LampValues.h"

#include "app/Clocks.h"
#include "app/DiagnosticsState.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"

namespace velmorant {

namespace {
using Field = ClocksSnapshot::Field;
}  // namespace

ClockLeafFunction lampValueLeaf(LampMoving moving, const ProgramStatusQueries& status) {
    // The delay figures move with the frames between live and Program.
    const ClocksSnapshot::FieldSet delayFields{Field::delayFrames, Field::liveFrame, Field::programFrame,
                                               Field::programLiveFrame, Field::oldestFrame, Field::recordedSeconds};
    switch (moving) {
        case LampMoving::recordingElapsed:
            return {{Field::recordedSeconds},
                    [](const Clocks& clocks) { return LampValueText::recording(clocks.recordedSeconds()).toStdString(); }};
        case LampMoving::building:
            // Captures status by reference, so the returned leaf must not outlive it; the clocks
            // argument goes unread, as the clock fields only decide when to recompute.
            return {delayFields,
                    [&status](const Clocks&) { return LampValueText::building(status.delayFigures().delayBuild()).toStdString(); }};
        case LampMoving::delayFigure:
            return {delayFields,
                    [&status](const Clocks&) { return LampValueText::delay(status.delayFigures().viewerDelaySeconds()).toStdString(); }};
        case LampMoving::streamElapsed:
            return {{Field::streamElapsedSeconds},
                    [](const Clocks& clocks) { return LampValueText::stream(clocks.streamElapsedSeconds()).toStdString(); }};
        case LampMoving::droppedFrames: break;
    }
    // Reached for droppedFrames, which no clock field drives: nothing to watch and an empty text.
    return {{}, [](const Clocks&) { return std::string(); }};
}

LampValueLabel::LampValueLabel(const LampValueSources& sources, LampMoving moving, QWidget* parent)
    : ElidingLabel(parent), moving_(moving) {
    setObjectName("value");
    if (moving == LampMoving::droppedFrames) {
        // Set directly rather than through show, as nobody can be listening during construction.
        // binding_ stays null on this path.
        setText(LampValueText::dropped(sources.diagnostics.diagnostics().droppedFrames));
        connections_.push_back(sources.diagnostics.diagnostics.connect(
            [this](const DiagnosticsSnapshot& snapshot) { show(LampValueText::dropped(snapshot.droppedFrames)); }));
        return;
    }
    binding_ = std::make_unique<ClockLeafBinding>(sources.clocks, lampValueLeaf(moving, sources.status),
                                                  [this](const std::string& text) { show(QString::fromStdString(text)); });
    // Comes after binding_ is made, because the listener dereferences it.
    if (moving == LampMoving::building || moving == LampMoving::delayFigure) {
        // The delay figures read the delay status besides the clocks.
        connections_.push_back(
            sources.program.programDelay.connect([this](const ProgramDelayStatus&) { binding_->refresh(); }));
    }
}

void LampValueLabel::show(const QString& text) {
    // A clock tick that formats to the same text ends here, so the listeners do not run for it.
    if (text == this->text()) return;
    setText(text);
    textListeners_.emit(text);
}

}  // namespace velmorant
