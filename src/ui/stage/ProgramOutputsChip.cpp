/*
 * Shows the state of Program's outputs as a row of small icons in a dark capsule. Each connected
 * model value calls `refresh`, which derives the lights anew and, if they differ, updates the
 * tooltip, the accessible name, the visibility and the size. `sizeHint` and `paintEvent` work from
 * the stored `lights_` alone, so painting does not read the model.
 */
#include "ui/stage/ProgramOutputsChip.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "app/DelayEditsModel.h"
#include "app/OutputsState.h"
#include "app/ProgramState.h"
#include "app/RecordingState.h"
#include "app/StreamingState.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace {
// Shared by `sizeHint` and `paintEvent`; both must use the same figures for the icons to fill the
// capsule evenly.
constexpr int iconSize = 12;
constexpr int iconSpacing = 6;
constexpr int padX = 6;
constexpr int padY = 3;
}  // namespace

// The switch has no default, so an ink without a case of its own comes out white.
QColor ProgramOutputsChip::colour(Ink ink) {
    // The chip is always dark, so the inks are those of the dark appearance.
    switch (ink) {
        case Ink::onAir: return Theme::inkColor(Theme::Role::onAir, ColorScheme::dark);
        case Ink::caution: return Theme::inkColor(Theme::Role::caution, ColorScheme::dark);
        case Ink::secondary: return Theme::secondary(ColorScheme::dark);
        case Ink::white: break;
    }
    return Qt::white;
}

// Keeps references to the model parts, which must outlive the chip.
ProgramOutputsChip::ProgramOutputsChip(StreamingState& streaming, OutputsState& outputs, ProgramState& program,
                                       RecordingState& recording, AppSettings& settings, DelayEditsModel& delayEdits,
                                       QWidget* parent)
    : QWidget(parent),
      streaming_(streaming),
      outputs_(outputs),
      program_(program),
      recording_(recording),
      settings_(settings),
      delayEdits_(delayEdits) {
    setObjectName("ProgramOutputsChip");
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto again = [this](const auto&) { refresh(); };
    connections_.push_back(streaming_.stream.connect(again));
    connections_.push_back(streaming_.extraStreams.connect(again));
    connections_.push_back(outputs_.hardwareOutput.connect(again));
    connections_.push_back(program_.program.connect(again));
    connections_.push_back(outputs_.ndiOutput.connect(again));
    connections_.push_back(recording_.engine.connect(again));
    connections_.push_back(recording_.programRecordingFailure.connect(again));
    connections_.push_back(settings_.recordProgramOutput.connect(again));
    connections_.push_back(delayEdits_.programFadedToBlack.connect(again));
    connections_.push_back(delayEdits_.programMuted.connect(again));
    refresh();
}

// Cut off first, as the callbacks call `refresh` on this chip.
ProgramOutputsChip::~ProgramOutputsChip() { connections_.clear(); }

void ProgramOutputsChip::refresh() {
    std::vector<Light> next = ProgramOutputsRules::lights(Inputs::from(streaming_, outputs_, program_, recording_, settings_, delayEdits_));
    // `applied_` lets the first pass through even when there are no lights: the empty result would
    // equal the initial list, and the chip would not be hidden.
    if (applied_ && next == lights_) return;
    applied_ = true;
    lights_ = std::move(next);
    setToolTip(lights_.empty() ? QString() : QString::fromStdString(ProgramOutputsRules::help(lights_)));
    setAccessibleName(lights_.empty() ? QString()
                                      : QString::fromStdString(ProgramOutputsRules::accessibilityLabel(lights_)));
    setVisible(!lights_.empty());
    // The width follows the number of lights, so the layout has to ask for the size again.
    updateGeometry();
    update();
}

QSize ProgramOutputsChip::sizeHint() const {
    // Without this, no lights would still give 0 - 6 + 12 = 6 pixels of width.
    if (lights_.empty()) return {0, 0};
    const int n = int(lights_.size());
    // At least a caption line high, although no text is drawn.
    const int h = std::max(iconSize, QFontMetrics(Fonts::caption(QFont::DemiBold)).height());
    // Three lights take 3 * 12 + 2 * 6 + 2 * 6 = 60 pixels; with a caption 15 high the chip is 15
    // + 6 = 21 high.
    return {n * iconSize + (n - 1) * iconSpacing + 2 * padX, h + 2 * padY};
}

void ProgramOutputsChip::paintEvent(QPaintEvent*) {
    ++paints_;
    if (lights_.empty()) return;
    QPainter painter(this);
    // The chip sits over the Program monitor and repaints with every picture: drawn once for
    // its lights, blitted after.
    layer_.paint(painter, size(), devicePixelRatioF(), lights_, [&](QPainter& layer) {
        layer.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        QPainterPath capsule;
        // A radius of half the height rounds the ends into full half circles.
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        layer.fillPath(capsule, QColor(0, 0, 0, 153));
        // Three icons start at 6, 24 and 42; the last ends at 54, leaving the same 6 pixels of
        // padding on the right of a chip 60 wide.
        double x = padX;
        const double y = (r.height() - iconSize) / 2;
        for (const Light& light : lights_) {
            SymbolIcon::paint(layer, QRectF(x, y, iconSize, iconSize), light.symbol, colour(light.colour));
            x += iconSize + iconSpacing;
        }
    });
}

}  // namespace velmorant
