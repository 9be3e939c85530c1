/*
 * Shows the line that line_ returns for the hovered frame and hides the label when it returns
 * none. Hover changes and the model signals end in refresh(), which settles text, ink and
 * visibility together. A change of appearance goes to applyInk() alone, which relies on the
 * contrast setting stored by the last refresh().
 */
#include "ui/timeline/TimelineHoverReadout.h"

#include "app/Clocks.h"
#include "app/ProgramState.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"
#include "ui/timeline/model/TimelineInteraction.h"

namespace velmorant {

TimelineHoverReadout::TimelineHoverReadout(Clocks& clocks, RecordingState& recording, ReplayActionsModel& replay,
                                           ProgramState& program, TimelineInteraction& interaction, Line line,
                                           QWidget* parent)
    : QLabel(parent), interaction_(interaction), line_(std::move(line)) {
    setFont(Fonts::monospacedCaption(QFont::Medium));
    setTextFormat(Qt::PlainText);
    hide();
    connect(&interaction_, &TimelineInteraction::hoverFrameChanged, this, [this] { refresh(); });
    connections_.push_back(clocks.connect(ClocksSnapshot::Field::programFrame, [this] { refresh(); }));
    connections_.push_back(recording.engine.connect([this](const auto&) { refresh(); }));
    connections_.push_back(replay.archive.connect([this](const auto&) { refresh(); }));
    connections_.push_back(program.programDelay.connect([this](const auto&) { refresh(); }));
    connections_.push_back(AccessibilitySettings::current().connect([this](const auto&) { refresh(); }));
    // The window's appearance may arrive after the readout is built, and change while it is shown.
    followAppearance(this, [this] { applyInk(); });
}

void TimelineHoverReadout::refresh() {
    // The frame is passed on even when it is empty, so the callback alone decides whether there is
    // a line.
    const auto line = line_(interaction_.hoverFrame());
    if (!line) {
        shown_.clear();
        setText({});
        hide();
        return;
    }
    const bool increased = AccessibilitySettings::current().increaseContrast();
    // The hidden check matters for an empty line: hiding clears shown_, so an empty string would
    // match it and the label would never be shown again. isHidden() reports this widget's own
    // state, so a hidden parent does not force a rewrite.
    if (*line == shown_ && increased == increased_ && !isHidden()) return;
    // Stored before applyInk(), which picks the ink from it.
    increased_ = increased;
    applyInk();
    shown_ = *line;
    setText(QString::fromStdString(shown_));
    show();
}

void TimelineHoverReadout::applyInk() {
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor ink = increased_ ? Theme::primary(scheme) : Theme::secondary(scheme);
    if (palette().color(QPalette::WindowText) == ink) return;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, ink);
    setPalette(palette);
}

}  // namespace velmorant
