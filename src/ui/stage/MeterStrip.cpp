/*
 * Makes the given panel the only item of a margin-free layout, with an expanding vertical policy
 * so that it fills the strip's height.
 */
#include "ui/stage/MeterStrip.h"

#include <QVBoxLayout>

#include "ui/mixer/AudioMetersPanel.h"

namespace velmorant {

MeterStrip::MeterStrip(AudioMetersPanel* panel, QWidget* parent) : QWidget(parent), panel_(panel) {
    setObjectName("MeterStrip");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel_, 1);
    panel_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

}  // namespace velmorant
