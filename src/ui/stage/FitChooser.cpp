/*
 * Shows one of several stacked child widgets, depending on the space there is. Adding, resizing
 * and showing all give the children the chooser's rectangle and then run `choose()`, which asks
 * `choiceFor()` for a position and hides the rest. Towards the parent layout, the first candidate
 * sets the preferred size and the last one the minimum along the axis.
 */
#include "ui/stage/FitChooser.h"

#include <QResizeEvent>

namespace velmorant {

FitChooser::FitChooser(Axis axis, QWidget* parent) : QWidget(parent), axis_(axis) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(axis == Axis::horizontal);
    setSizePolicy(policy);
}

void FitChooser::add(QWidget* candidate) {
    candidate->setParent(this);
    candidate->setGeometry(rect());
    candidates_.push_back(candidate);
    choose();
    updateGeometry();
}

int FitChooser::idealLength(const QWidget* candidate, QSize size) const {
    if (axis_ == Axis::horizontal) return candidate->sizeHint().width();
    return candidate->hasHeightForWidth() ? candidate->heightForWidth(size.width()) : candidate->sizeHint().height();
}

int FitChooser::choiceFor(QSize size) const {
    const int offered = axis_ == Axis::horizontal ? size.width() : size.height();
    // The order of adding is the order of preference. With ideal widths 300, 200 and 120, a width
    // of 250 gives position 1; a width of 100 fits none and gives position 2, the last.
    for (size_t i = 0; i < candidates_.size(); ++i)
        if (idealLength(candidates_[i], size) <= offered) return int(i);
    return candidates_.empty() ? 0 : int(candidates_.size()) - 1;
}

QSize FitChooser::sizeHint() const { return candidates_.empty() ? QSize(0, 0) : candidates_.front()->sizeHint(); }

QSize FitChooser::minimumSizeHint() const {
    if (candidates_.empty()) return {0, 0};
    const QSize last = candidates_.back()->sizeHint();
    // Zero across the axis leaves that direction without a minimum.
    return axis_ == Axis::horizontal ? QSize(last.width(), 0) : QSize(0, last.height());
}

bool FitChooser::hasHeightForWidth() const { return axis_ == Axis::horizontal; }

int FitChooser::heightForWidth(int width) const {
    if (candidates_.empty()) return 0;
    // A horizontal choice compares widths alone, so the height passed here does not affect it.
    const QWidget* shown = candidates_[size_t(choiceFor(QSize(width, QWIDGETSIZE_MAX)))];
    return shown->hasHeightForWidth() ? shown->heightForWidth(width) : shown->sizeHint().height();
}

void FitChooser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (QWidget* candidate : candidates_) candidate->setGeometry(rect());
    choose();
}

void FitChooser::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    for (QWidget* candidate : candidates_) candidate->setGeometry(rect());
    choose();
}

void FitChooser::choose() {
    const int shown = chosen();
    for (size_t i = 0; i < candidates_.size(); ++i) candidates_[i]->setVisible(int(i) == shown);
}

}  // namespace velmorant
