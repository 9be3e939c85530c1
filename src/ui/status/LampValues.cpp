#include "ui/status/LampValues.h"

#include <cmath>

#include <QCoreApplication>

#include "app/AppState.h"
#include "format/UIFormat.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {
QString tr(const char* text) { return QCoreApplication::translate("LampValue", text); }
using Field = ClocksSnapshot::Field;
}  // namespace

namespace LampValueText {

QString recording(double recordedSeconds) { return q(UIFormat::streamClock(recordedSeconds)); }

QString building(const std::optional<DelayBuild>& build) {
    if (!build) return tr("Building");
    const double built = std::isfinite(build->built) ? std::floor(build->built) : build->built;
    return tr("Building %1/%2").arg(q(UIFormat::delay(built)), q(UIFormat::delay(build->target)));
}

QString delay(double viewerDelaySeconds) { return tr("Delayed %1").arg(q(UIFormat::delay(viewerDelaySeconds))); }

QString stream(double streamElapsedSeconds) {
    return tr("Live %1").arg(q(UIFormat::streamClock(streamElapsedSeconds)));
}

QString dropped(int64_t droppedFrames) { return tr("%1").arg(QString::number(qint64(droppedFrames))); }

}  // namespace LampValueText

ClockLeafFunction lampValueLeaf(LampMoving moving) {
    // The delay figures move with the frames between live and Program.
    const ClocksSnapshot::FieldSet delayFields{Field::delayFrames, Field::liveFrame, Field::programFrame,
                                               Field::programLiveFrame, Field::oldestFrame, Field::recordedSeconds};
    switch (moving) {
        case LampMoving::recordingElapsed:
            return {{Field::recordedSeconds},
                    [](const AppState& s) { return LampValueText::recording(s.clocks.recordedSeconds()).toStdString(); }};
        case LampMoving::building:
            return {delayFields,
                    [](const AppState& s) { return LampValueText::building(s.delayFigures().delayBuild()).toStdString(); }};
        case LampMoving::delayFigure:
            return {delayFields,
                    [](const AppState& s) { return LampValueText::delay(s.delayFigures().viewerDelaySeconds()).toStdString(); }};
        case LampMoving::streamElapsed:
            return {{Field::streamElapsedSeconds},
                    [](const AppState& s) { return LampValueText::stream(s.clocks.streamElapsedSeconds()).toStdString(); }};
        case LampMoving::droppedFrames: break;
    }
    return {{}, [](const AppState&) { return std::string(); }};
}

LampValueLabel::LampValueLabel(AppState& state, LampMoving moving, QWidget* parent)
    : ElidingLabel(parent), moving_(moving) {
    setObjectName("value");
    if (moving == LampMoving::droppedFrames) {
        setText(LampValueText::dropped(state.diagnostics().droppedFrames));
        connections_.push_back(state.diagnostics.connect(
            [this](const DiagnosticsSnapshot& snapshot) { show(LampValueText::dropped(snapshot.droppedFrames)); }));
        return;
    }
    binding_ = std::make_unique<ClockLeafBinding>(state, lampValueLeaf(moving),
                                                  [this](const std::string& text) { show(QString::fromStdString(text)); });
    if (moving == LampMoving::building || moving == LampMoving::delayFigure) {
        // The delay figures read the delay status besides the clocks.
        connections_.push_back(state.programDelay.connect([this](const ProgramDelayStatus&) { binding_->refresh(); }));
    }
}

void LampValueLabel::show(const QString& text) {
    if (text == this->text()) return;
    setText(text);
    textListeners_.emit(text);
}

bool DroppedFramesWatcher::observe(int64_t count) {
    const bool rose = last_ && count > *last_;
    last_ = count;
    return rose;
}

void DroppedFramesWatcher::watch(DiagnosticsState& diagnostics, std::function<void()> rose) {
    observe(diagnostics.diagnostics().droppedFrames);
    connection_ = diagnostics.diagnostics.connect([this, rose = std::move(rose)](const DiagnosticsSnapshot& snapshot) {
        if (observe(snapshot.droppedFrames) && rose) rose();
    });
}

}  // namespace velmorant
