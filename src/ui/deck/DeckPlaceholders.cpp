#include "ui/deck/DeckPlaceholders.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Theme.h"
#include "ui/overlays/DeckTransportControls.h"
#include "ui/stage/StageStandIns.h"
#include "ui/timeline/TimelineCanvas.h"
#include "ui/timeline/TimelineHoverReadout.h"
#include "ui/timeline/TimelineInteraction.h"

namespace velmorant {

DeckPlaceholder::DeckPlaceholder(const char* name, int preferredHeight, QWidget* parent)
    : QWidget(parent), preferredHeight_(preferredHeight) {
    setObjectName(name);
}

QSize DeckPlaceholder::sizeHint() const { return {200, preferredHeight_ > 0 ? preferredHeight_ : 120}; }

void DeckPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintStandInPanel(*this, painter);
    painter.setPen(Theme::secondary(colorSchemeOf(this)));
    painter.setFont(Fonts::text(11));
    painter.drawText(rect(), Qt::AlignCenter, objectName());
}

// ---- EditingTimelineView

EditingTimelineView::EditingTimelineView(AppState& state, QWidget* parent)
    : DeckPlaceholder("EditingTimelineView", 0, parent), interaction_(std::make_unique<TimelineInteraction>()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    canvas_ = new TimelineCanvas(state, *interaction_, storedTimelineFraming(*state.settings().defaults()), this);
    readout_ = new TimelineHoverReadout(state, *interaction_, this);
    transport_ = new DeckTransportControls(state, false, this);
    layout->addWidget(canvas_, 1);
    // The replay transport sits beside the readout until the timeline's own bar places it.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(readout_, 1);
    bar->addWidget(transport_);
    layout->addLayout(bar);
    canvas_->setEmpty(!state.footage().hasFrames);
    hasFrames_ = state.engine.connect([this, &state](const EngineStatus&) { canvas_->setEmpty(!state.footage().hasFrames); });
}

// The canvas and readout go with their parent before the interaction they read.
EditingTimelineView::~EditingTimelineView() {
    hasFrames_ = {};
    delete canvas_;
    delete readout_;
    delete transport_;
}

}  // namespace velmorant
