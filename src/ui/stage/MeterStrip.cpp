#include "ui/stage/MeterStrip.h"

#include <QVBoxLayout>

#include "ui/mixer/AudioMetersPanel.h"

namespace velmorant {

MeterStrip::MeterStrip(AppState& state, QWidget* parent)
    : QWidget(parent), panel_(new AudioMetersPanel(state, true)) {
    setObjectName("MeterStrip");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel_, 1);
    panel_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

}  // namespace velmorant
