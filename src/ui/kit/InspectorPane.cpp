#include "ui/kit/InspectorPane.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace {

QFont headline() {
    QFont font = Fonts::text(13, QFont::DemiBold);
    return font;
}

// The status is drawn in the callout font and the secondary colour of the pane's appearance,
// whatever view it is.
void applyStatusStyle(QWidget* status) {
    status->setFont(Fonts::callout());
    followInk(status, [](const QWidget* where) { return Theme::secondary(colorSchemeOf(where)); });
    status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status->setMinimumWidth(0);
}

}  // namespace

void styleChromeButton(QWidget* widget, bool bordered) {
    widget->setFont(Fonts::subheadline());
    if (auto* tool = qobject_cast<QToolButton*>(widget)) tool->setAutoRaise(!bordered);
    if (auto* push = qobject_cast<QPushButton*>(widget)) push->setFlat(!bordered);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setIconSize(QSize(14, 14));
}

InspectorPaneHeader::InspectorPaneHeader(const QString& title, const QString& status, QWidget* parent)
    : InspectorPaneHeader(title, static_cast<QWidget*>(nullptr), parent) {
    setStatus(status);
}

InspectorPaneHeader::InspectorPaneHeader(const QString& title, QWidget* status, QWidget* parent) : QWidget(parent) {
    setFixedHeight(fixedHeight);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(padding, 0, padding, 0);
    row_->setSpacing(8);

    // The title keeps its full width: only the status gives way when the pane is narrow.
    title_ = new QLabel(title, this);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(headline());
    title_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    title_->setAccessibleName(title);
    markAsHeading(title_);
    row_->addWidget(title_, 0, Qt::AlignVCenter);

    // The spacer before the actions: at least 8 px, and all the free width while there is no
    // status (a status, with a stretch of its own, takes the free width first).
    row_->addSpacing(8);
    row_->addStretch(0);

    actions_ = new QWidget(this);
    actionsRow_ = new QHBoxLayout(actions_);
    actionsRow_->setContentsMargins(0, 0, 0, 0);
    actionsRow_->setSpacing(4);
    actions_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row_->addWidget(actions_, 0, Qt::AlignVCenter);

    placeStatus(status);
}

void InspectorPaneHeader::placeStatus(QWidget* status) {
    if (status_) {
        row_->removeWidget(status_);
        status_->deleteLater();
        status_ = nullptr;
        statusText_ = nullptr;
    }
    if (!status) return;
    status_ = status;
    status_->setParent(this);
    applyStatusStyle(status_);
    // After the title; the stretch that follows it takes the rest.
    row_->insertWidget(1, status_, 1, Qt::AlignVCenter);
    status_->show();
}

void InspectorPaneHeader::setStatus(const QString& status) {
    if (status.isEmpty()) {
        placeStatus(nullptr);
        return;
    }
    if (statusText_) {
        statusText_->setText(status);
        return;
    }
    auto* label = new ElidingLabel;
    label->setElideMode(Qt::ElideRight);
    label->setText(status);
    label->setAutoFillBackground(false);
    label->setAttribute(Qt::WA_OpaquePaintEvent, false);
    placeStatus(label);
    statusText_ = label;
}

QString InspectorPaneHeader::shownStatus() const { return statusText_ ? statusText_->shownText() : QString(); }

void InspectorPaneHeader::addAction(QWidget* action) {
    action->setParent(actions_);
    styleChromeButton(action, false);
    for (auto* button : action->findChildren<QAbstractButton*>()) styleChromeButton(button, false);
    actionsRow_->addWidget(action, 0, Qt::AlignVCenter);
}

InspectorBottomBar::InspectorBottomBar(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    column->addWidget(divider);

    row_ = new QWidget(this);
    rowLayout_ = new QHBoxLayout(row_);
    rowLayout_->setContentsMargins(padding, padding, padding, padding);
    rowLayout_->setSpacing(8);
    rowLayout_->addStretch(1);
    column->addWidget(row_);
}

void InspectorBottomBar::addControl(QWidget* control) {
    control->setParent(row_);
    styleChromeButton(control, true);
    for (auto* button : control->findChildren<QAbstractButton*>()) styleChromeButton(button, true);
    rowLayout_->addWidget(control, 0, Qt::AlignVCenter);
}

}  // namespace velmorant
