/*
 * Keeps a one-line label in step with a hint computed from the models. Model signals and setTips()
 * lead to refresh(), which obtains a new context and touches the label only when the resulting
 * hint differs from the one held. Resizing cuts the text again, and a change of contrast or
 * appearance inks it again, both without computing the hint anew.
 */
#include "ui/timeline/TimelineHint.h"

#include <algorithm>
#include <utility>

#include <QResizeEvent>

#include "app/Clocks.h"
#include "app/DeckSectionState.h"
#include "app/DelayEditsModel.h"
#include "app/ProgramState.h"
#include "app/ReplayActionsModel.h"
#include "settings/AppSettings.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

TimelineFooterHint::TimelineFooterHint(DeckSectionState& deck, DelayEditsModel& edits, ReplayActionsModel& replay,
                                       ProgramState& program, AppSettings& settings, Clocks& clocks,
                                       ContextReader context, QWidget* parent)
    : QLabel(parent), context_(std::move(context)) {
    setObjectName("TimelineFooterHint");
    setFont(Fonts::caption());
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // It asks for its whole line and gives way only when the footer is too narrow for it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Generic, so that one lambda serves signals of different value types; the value is ignored
    // because refresh() reads everything again through context_.
    auto any = [this](const auto&) { refresh(); };
    connections_.add(deck.sidebar.connect(any));
    connections_.add(edits.editIn.connect(any));
    connections_.add(edits.editOut.connect(any));
    connections_.add(replay.archive.connect(any));
    connections_.add(deck.editTool.connect(any));
    connections_.add(program.program.connect(any));
    connections_.add(settings.programDelayEnabled.connect(any));
    connections_.add(clocks.connect(Clocks::Field::programFrame, [this] { refresh(); }));
    // A change of contrast recolours a hint that stays the same.
    connections_.add(AccessibilitySettings::current().connect([this](const auto&) { applyInk(); }));
    // The window's appearance may arrive after the hint is built, and change while it is shown.
    followAppearance(this, [this] { applyInk(); });
    refresh();
}

void TimelineFooterHint::setTips(bool tipsShow, bool removeLearned, bool clipLearned) {
    tipsShow_ = tipsShow;
    removeLearned_ = removeLearned;
    clipLearned_ = clipLearned;
    refresh();
}

void TimelineFooterHint::refresh() {
    auto next = TimelineHint::hint(context_(tipsShow_, removeLearned_, clipLearned_));
    // hint_ starts empty, so a first result of no hint would compare equal and leave the label
    // visible. built_ lets that first pass through to setVisible().
    if (built_ && next == hint_) return;
    built_ = true;
    hint_ = std::move(next);
    // sizeHint() is worked out from hint_, so the layout has to be told once hint_ has been
    // replaced.
    updateGeometry();
    setVisible(hint_.has_value());
    if (!hint_) return;
    applyInk();
    setToolTip(QString::fromStdString(hint_->text));
    applyElided();
}

void TimelineFooterHint::applyInk() {
    if (!hint_) return;
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor ink = hint_->isWarning ? Theme::inkColor(Theme::Role::caution, scheme)
                       : AccessibilitySettings::current().increaseContrast() ? Theme::primary(scheme)
                                                                             : Theme::secondary(scheme);
    // Setting a palette sends a change event and repaints, so an ink already in place is left
    // alone.
    if (palette().color(QPalette::WindowText) == ink) return;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, ink);
    setPalette(palette);
}

// A minimum width of zero lets the layout squeeze the label below the width of its text, which is
// what makes cutting it possible.
QSize TimelineFooterHint::minimumSizeHint() const { return {0, fontMetrics().height()}; }

QSize TimelineFooterHint::sizeHint() const {
    // Measured from the full hint, not from text(), which may already be cut; a cut label would
    // otherwise ask only for its cut width and never grow back. An advance of 200 pixels asks for
    // 201.
    const int whole = hint_ ? fontMetrics().horizontalAdvance(QString::fromStdString(hint_->text)) + 1 : 0;
    return {whole, fontMetrics().height()};
}

void TimelineFooterHint::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    applyElided();
}

void TimelineFooterHint::applyElided() {
    if (!hint_) return;
    const QString full = QString::fromStdString(hint_->text);
    const QString shown = fontMetrics().elidedText(full, Qt::ElideRight, std::max(width(), 1));
    // Setting a label's text can trigger another layout pass, so a resize that cuts the hint at
    // the same place changes nothing.
    if (shown != text()) setText(shown);
}

}  // namespace velmorant
