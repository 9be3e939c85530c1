#include "ui/delay/DelayControlsRow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/delay/DelayMetricsViews.h"
#include "ui/delay/DelayNudges.h"
#include "ui/delay/DelayPopover.h"
#include "ui/delay/DelaySwitch.h"
#include "ui/kit/Popover.h"

namespace velmorant {

DelayControlsRow::DelayControlsRow(AppState& state, std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent), state_(state), openSettings_(std::move(openSettings)) {
    setObjectName("DelayControlsRow");
    setAccessibleName("Program Delay controls");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(16);
    switch_ = new DelaySwitch(state_, this);
    nudges_ = new DelayNudges(state_, false, this);
    line_ = new DelayMetricsLine(state_, this);
    popoverButton_ = new QToolButton(this);
    popoverButton_->setText("Set Delay\u2026");
    popoverButton_->setAccessibleName("Set Delay");
    popoverButton_->setToolTip("Set the Program Delay, Minimum Delay and the holding slide.");
    row->addWidget(switch_, 0, Qt::AlignVCenter);
    row->addWidget(nudges_, 0, Qt::AlignVCenter);
    row->addWidget(line_, 1, Qt::AlignVCenter);
    row->addWidget(popoverButton_, 0, Qt::AlignVCenter);
    connect(popoverButton_, &QToolButton::clicked, this, [this] { openPopover(); });
}

DelayPopover* DelayControlsRow::popover() const {
    return popover_ && popover_->isVisible() ? content_.data() : nullptr;
}

void DelayControlsRow::openPopover() {
    if (popover_) popover_->deleteLater();
    auto* frame = new Popover(this);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    content_ = new DelayPopover(state_, false, openSettings_, frame);
    layout->addWidget(content_);
    popover_ = frame;
    frame->showAnchored(popoverButton_);
}

}  // namespace velmorant
