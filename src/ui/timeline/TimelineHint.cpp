#include "ui/timeline/TimelineHint.h"

#include <algorithm>

#include <QResizeEvent>

#include "app/AppState.h"
#include "settings/AppSettings.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

TimelineFooterHint::TimelineFooterHint(AppState& state, QWidget* parent) : QLabel(parent), state_(state) {
    setObjectName("TimelineFooterHint");
    setFont(Fonts::caption());
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto any = [this](const auto&) { refresh(); };
    connections_.add(state.sidebar.connect(any));
    connections_.add(state.delayEditsModel.editIn.connect(any));
    connections_.add(state.delayEditsModel.editOut.connect(any));
    connections_.add(state.replayModel.archive.connect(any));
    connections_.add(state.editTool.connect(any));
    connections_.add(state.program.connect(any));
    connections_.add(state.settings().programDelayEnabled.connect(any));
    connections_.add(state.clocks.connect(Clocks::Field::programFrame, [this] { refresh(); }));
    refresh();
}

void TimelineFooterHint::setTips(bool tipsShow, bool removeLearned, bool clipLearned) {
    tipsShow_ = tipsShow;
    removeLearned_ = removeLearned;
    clipLearned_ = clipLearned;
    refresh();
}

void TimelineFooterHint::refresh() {
    auto next = TimelineHint::hint(TimelineHint::Context::of(state_, tipsShow_, removeLearned_, clipLearned_));
    if (built_ && next == hint_) return;
    built_ = true;
    hint_ = std::move(next);
    setVisible(hint_.has_value());
    if (!hint_) return;
    const ColorScheme scheme = colorSchemeOf(this);
    QColor ink = hint_->isWarning ? Theme::inkColor(Theme::Role::caution, scheme)
                 : AccessibilitySettings::current().increaseContrast() ? Theme::primary(scheme)
                                                                       : Theme::secondary(scheme);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, ink);
    setPalette(palette);
    setToolTip(QString::fromStdString(hint_->text));
    applyElided();
}

QSize TimelineFooterHint::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void TimelineFooterHint::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    applyElided();
}

void TimelineFooterHint::applyElided() {
    if (!hint_) return;
    const QString full = QString::fromStdString(hint_->text);
    const QString shown = fontMetrics().elidedText(full, Qt::ElideRight, std::max(width(), 1));
    if (shown != text()) setText(shown);
}

}  // namespace velmorant
