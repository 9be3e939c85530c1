#include "ui/timeline/TimelineHoverReadout.h"

#include "app/Clocks.h"
#include "app/ProgramState.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "ui/kit/AccessibilitySettings.h"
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
}

void TimelineHoverReadout::refresh() {
    const auto line = line_(interaction_.hoverFrame());
    if (!line) {
        shown_.clear();
        setText({});
        hide();
        return;
    }
    const bool increased = AccessibilitySettings::current().increaseContrast();
    if (*line == shown_ && increased == increased_ && !isHidden()) return;
    increased_ = increased;
    QPalette palette = this->palette();
    const ColorScheme scheme = colorSchemeOf(this);
    palette.setColor(QPalette::WindowText, increased ? Theme::primary(scheme) : Theme::secondary(scheme));
    setPalette(palette);
    shown_ = *line;
    setText(QString::fromStdString(shown_));
    show();
}

}  // namespace velmorant
