/*
 * Watches the application model and reports differences to the deck's announcer. Every connected
 * signal leads to the same recheck, which reads a fresh set of watched values, compares it with
 * the last one and calls a handler for each that differs. The announcer in turn pulls the wider
 * set of current values through values() whenever it needs them. Changes made by the handlers
 * themselves are queued as another pass, not nested.
 */
#include "app/DeckAnnouncements.h"

#include <algorithm>

#include "app/AlertText.h"
#include "app/AppState.h"
#include "base/MainScheduler.h"
#include "control/DeckCue.h"
#include "settings/AppSettings.h"

namespace velmorant {

DeckAnnouncements::DeckAnnouncements(AppState& state, MainScheduler& scheduler, DeckAnnouncer::Clock now)
    : state_(state), announcer_([this] { return values(); }, scheduler, std::move(now)) {
    // Taken before any listener is connected, so the first recheck compares against the values
    // present at the start.
    seen_ = read();
    announcer_.appear(seen_.stream);
    auto recheck = [this](const auto&) { this->recheck(); };
    // Everything the watched values are computed from: the tally reads the outputs and the
    // emergency, the build reads the delay's clock.
    connections_.push_back(state_.program.connect(recheck));
    connections_.push_back(state_.programDelay.connect(recheck));
    connections_.push_back(state_.stream.connect(recheck));
    connections_.push_back(state_.extraStreams.connect(recheck));
    connections_.push_back(state_.hardwareOutput.connect(recheck));
    connections_.push_back(state_.ndiOutput.connect(recheck));
    connections_.push_back(state_.engine.connect(recheck));
    connections_.push_back(state_.delayEditsModel.isEmergencyActive.connect(recheck));
    connections_.push_back(state_.alertsModel.alerts.connect(recheck));
    connections_.push_back(state_.settings().programDelayEnabled.connect(recheck));
    connections_.push_back(state_.settings().programDelaySeconds.connect(recheck));
    // This signal passes no argument, so it cannot use the one-argument lambda above.
    connections_.push_back(state_.clocks.connectSnapshot([this] { this->recheck(); }));
}

// The listeners capture this, so they are dropped first, while the announcer and the last seen
// values still exist.
DeckAnnouncements::~DeckAnnouncements() { connections_.clear(); }

AnnouncerValues DeckAnnouncements::values() const {
    // The tally, the on-air flag and the viewer note read the same model values: gather them once.
    const ProgramStatusTexts::Inputs status = state_.programStatusInputs();
    AnnouncerValues v;
    v.tally = ProgramStatusTexts::tallyKind(status);
    v.programSource = state_.program().source;
    v.outputWindowShowing = state_.program().outputWindowShowing;
    v.streamLive = state_.stream().state.kind == StreamState::Kind::live;
    v.delayState = state_.programDelay().state;
    v.safety = state_.programDelay().safety;
    v.programIsOnAir = status.programIsOnAir;
    v.programDelayEnabled = state_.settings().programDelayEnabled();
    v.programDelaySeconds = state_.settings().programDelaySeconds();
    v.emergencyViewerNote = ProgramStatusTexts::emergencyViewerNote(status);
    v.delayFrames = state_.clocks.delayFrames();
    v.frameRate = state_.engine().frameRate;
    // Comes from the application-wide cue, not from state_, and is read afresh at each call.
    v.settlingBuild = DeckCue::shared().settlingBuild();
    return v;
}

DeckAnnouncements::Seen DeckAnnouncements::read() const {
    Seen now;
    now.source = state_.program().source;
    now.tally = state_.tallyKind();
    now.stream = state_.stream().state;
    now.safety = state_.programDelay().safety;
    // Only the ids are kept, so a changed title under the same id does not count as a change,
    // while a new order of the same alerts does.
    for (const OperatorAlert& alert : state_.alertsModel.alerts()) now.alertIDs.push_back(alert.id);
    // Absent while no delay is building, so the start and the end of a build also show up as
    // changes.
    if (state_.isDelayBuilding()) now.build = state_.delayFigures().delayBuild();
    return now;
}

void DeckAnnouncements::recheck() {
    // A handler that changes the model comes back here; the running pass then goes round
    // once more, so that change is handed on in order after the present ones.
    if (rechecking_) {
        recheckAgain_ = true;
        return;
    }
    rechecking_ = true;
    do {
        // Cleared before reading, so a request made by a handler during this pass survives until
        // the loop's condition.
        recheckAgain_ = false;
        const Seen now = read();
        // The new values are stored before any handler runs. If the source goes from A to B and a
        // handler then sets C, the next pass compares B with C and reports just that step.
        const Seen was = std::exchange(seen_, now);
        if (now.source != was.source) announcer_.sourceChanged(now.source);
        if (now.tally != was.tally) announcer_.tallyChanged(was.tally, now.tally);
        if (!(now.stream == was.stream)) announcer_.streamChanged(was.stream, now.stream);
        if (now.safety != was.safety) announcer_.safetyChanged(now.safety);
        if (now.alertIDs != was.alertIDs) {
            std::vector<AnnouncedAlert> alerts;
            // Text and severity are read from the model now, since the seen values hold only ids.
            // The severity is converted by number, so both enumerations must keep the same
            // numbering.
            for (const OperatorAlert& alert : state_.alertsModel.alerts())
                alerts.push_back({alert.id, AnnouncedAlert::Severity(int(alert.severity)), alert.title,
                                  AlertText::displayDetail(alert), AlertText::displayTitle(alert)});
            announcer_.alertsChanged(was.alertIDs, alerts);
        }
        if (now.build != was.build) announcer_.buildChanged(was.build, now.build);
    } while (recheckAgain_);
    rechecking_ = false;
}

}  // namespace velmorant
