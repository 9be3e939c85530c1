#include "ui/timeline/TimelineHoverReadout.h"

#include "app/AppState.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"
#include "ui/timeline/model/TimelineInteraction.h"
#include "ui/timeline/model/TimelineSpeech.h"

namespace velmorant {

TimelineHoverReadout::TimelineHoverReadout(AppState& state, TimelineInteraction& interaction, QWidget* parent)
    : QLabel(parent), state_(state), interaction_(interaction) {
    setFont(Fonts::monospacedCaption(QFont::Medium));
    setTextFormat(Qt::PlainText);
    hide();
    connect(&interaction_, &TimelineInteraction::hoverFrameChanged, this, [this] { refresh(); });
    connections_.push_back(state_.clocks.connect(ClocksSnapshot::Field::programFrame, [this] { refresh(); }));
    connections_.push_back(state_.engine.connect([this](const auto&) { refresh(); }));
    connections_.push_back(state_.replayModel.archive.connect([this](const auto&) { refresh(); }));
    connections_.push_back(state_.programDelay.connect([this](const auto&) { refresh(); }));
    connections_.push_back(AccessibilitySettings::current().connect([this](const auto&) { refresh(); }));
}

void TimelineHoverReadout::refresh() {
    const auto line = timelineHoverLine(state_, interaction_.hoverFrame());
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
