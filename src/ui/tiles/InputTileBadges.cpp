/*
 * Lays out and paints what an input tile shows over its picture: the corner badges and the name
 * bar, plus the round replay-angle button. The layout function turns the tile's bounds and values
 * into one rectangle per badge. Painting and help lookup both call it afresh and keep nothing
 * between calls, so a badge's help area matches its painted box as long as both get the same
 * bounds and values. The angle control is either a dot painted with the badges or a button widget
 * that paints itself through a cached layer, and the layout reserves room for either.
 */
#include "ui/tiles/InputTileBadges.h"

#include <cmath>

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/kit/PaintedText.h"
#include "ui/mixer/SoloButton.h"
#include "ui/tiles/model/InputTileRules.h"
#include "ui/tiles/model/InputTileValues.h"

namespace velmorant {

using InputTileBadges::dimBlack;

namespace {

using namespace InputTileBadges;

QFont badgeFont() { return Theme::TypeScale::badge(); }

/// A text badge's box with its top-left or top-right corner at `at`.
QRectF badgeBox(QPointF at, bool fromRight, const std::string& text, const QFont& font, double padX, double padY) {
    const QFontMetricsF metrics(font);
    const QRectF box(0, 0, metrics.horizontalAdvance(QString::fromStdString(text)) + 2 * padX,
                     metrics.height() + 2 * padY);
    // With `fromRight`, `at` is the right end: a box 30 wide at x 200 covers 170 to 200.
    return box.translated(fromRight ? at.x() - box.width() : at.x(), at.y());
}

void drawBadge(QPainter& painter, const QRectF& placed, const std::string& text, const QFont& font, const QColor& ink,
               const QColor& fill, const std::optional<QColor>& outline, double radius) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(placed, radius, radius);
    if (outline) {
        painter.setPen(QPen(*outline, 1));
        painter.setBrush(Qt::NoBrush);
        // The 1-wide pen is centred on its path, so half a unit of inset keeps the stroke inside
        // `placed`; the radius shrinks by the same half to stay concentric with the fill.
        painter.drawRoundedRect(placed.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    }
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(placed, Qt::AlignCenter, QString::fromStdString(text));
}

QFont numberFont() { return Fonts::caption(QFont::Bold); }
QFont soloFont() { return Fonts::caption(QFont::Black); }

// For measuring only: the colours passed in are invalid, so a badge from here gives its text and
// must not be painted. Painting asks `tallyBadge` again with the real colours.
std::optional<Badge> tallyOf(const InputTileFacts& f) {
    // Only the LIVE badge's colours depend on the appearance; its size does not.
    return tallyBadge(f.isLive, f.isPreview, f.liveOnAir, QColor(), QColor());
}

}  // namespace

TileAngleButton::TileAngleButton(QWidget* parent) : QAbstractButton(parent) {
    installMixerAccessibility();
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

void TileAngleButton::setControl(AngleControl control) {
    // An unchanged control costs no repaint. The comparison has to come before the move, and the
    // lines after it read `control_` because the parameter has been moved from.
    if (control == control_) return;
    control_ = std::move(control);
    setToolTip(QString::fromStdString(control_.help));
    setAccessibleName(QString::fromStdString(control_.accessibleLabel));
    update();
}

QSize TileAngleButton::sizeHint() const { return {int(angleButtonSize), int(angleButtonSize)}; }

bool TileAngleButton::hitButton(const QPoint& position) const {
    // The whole circle is the hit area.
    const QPointF centre = QRectF(rect()).center();
    const double dx = position.x() + 0.5 - centre.x(), dy = position.y() + 0.5 - centre.y();
    // Measured from the pixel's centre, with half a pixel of tolerance on the radius. For a width
    // of 20 the limit is 10.5 squared, 110.25: pixel (0, 10) gives 90.5 and hits, the corner (0,
    // 0) gives 180.5 and misses. The radius comes from the width alone, so the button has to stay
    // square.
    return dx * dx + dy * dy <= (width() / 2.0 + 0.5) * (width() / 2.0 + 0.5);
}

void TileAngleButton::paintEvent(QPaintEvent*) {
    // The button repaints with each picture of its tile beneath it: drawn once, then blitted.
    QPainter painter(this);
    // The key holds the control's values that the drawing below reads. Another value used in the
    // drawing must join the key, or a change of it would leave the old layer showing.
    const auto key = std::pair(control_.fill.rgba(), control_.ring);
    layer_.paint(painter, size(), devicePixelRatioF(), key, [&](QPainter& layer) {
        layer.setRenderHint(QPainter::Antialiasing);
        const QRectF back(rect());
        layer.setPen(Qt::NoPen);
        layer.setBrush(dimBlack);
        layer.drawEllipse(back);
        const QRectF dot = back.adjusted(3, 3, -3, -3);
        layer.setBrush(control_.fill);
        layer.drawEllipse(dot);
        if (control_.ring) {
            layer.setPen(QPen(*control_.ring, 1.5));
            layer.setBrush(Qt::NoBrush);
            // Half the 1.5 pen as inset puts the ring's outer edge on the dot's edge, leaving the
            // dark rim around it uncovered.
            layer.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
        }
    });
}

// Two cursors build the corner rows: `x` runs rightwards from the number, `right` runs leftwards
// from the far edge. A badge that is not shown leaves its cursor where it was, so the next one
// closes up.
InputTileBadgeLayout inputTileBadgeLayout(const QRectF& bounds, const InputTileValues& values) {
    const InputTileFacts& f = values.facts;
    const double inset = InputTileRules::border(f.isLive, f.isPreview, f.liveOnAir).cornerInset;
    InputTileBadgeLayout layout;
    const double top = bounds.top() + inset;
    layout.number = badgeBox({bounds.left() + inset, top}, false, std::to_string(f.input.number), numberFont(), 5, 1);
    const double rowHeight = layout.number.height();
    double x = layout.number.right() + gap;
    const AngleControl angle = angleControl(f.input.name, values.recordsForReplay, values.angleRecording);
    if (angle.kind != AngleControl::Kind::none) {
        const double size = angle.kind == AngleControl::Kind::dot ? angleDotSize : angleButtonSize;
        // Centred on the number badge's height: in a row 16 high, a size of 10 starts 3 below the
        // top and a size of 20 starts 2 above it. The box is set for the button kind too, so the
        // solo badge begins after either form.
        layout.angle = QRectF(x, top + (rowHeight - size) / 2, size, size);
        x = layout.angle.right() + gap;
    }
    if (values.soloed) layout.solo = badgeBox({x, top}, false, "S", soloFont(), 4, 1);

    double right = bounds.right() - inset;
    if (const auto tally = tallyOf(f)) {
        layout.tally = badgeBox({right, top}, true, tally->text, badgeFont(), 4, 1);
        // The tally owns the corner and REC ends one gap to its left; without a tally, REC takes
        // the corner itself.
        right = layout.tally.left() - gap;
    }
    if (const auto rec = recBadge(f.isRecorded, f.recording)) layout.rec = badgeBox({right, top}, true, rec->text, badgeFont(), 4, 1);
    return layout;
}

std::string inputTileBadgeHelp(const QRectF& bounds, const InputTileValues& values, QPointF at) {
    const InputTileFacts& f = values.facts;
    const InputTileBadgeLayout layout = inputTileBadgeLayout(bounds, values);
    // A badge that is not shown has a null rectangle, which contains no point. Where boxes
    // overlap, the first test wins: REC, then solo, then the dot.
    if (layout.rec.contains(at)) {
        if (const auto rec = recBadge(f.isRecorded, f.recording)) return rec->help;
    }
    if (values.soloed && layout.solo.contains(at)) return soloHelp(f.input.name);
    const AngleControl angle = angleControl(f.input.name, values.recordsForReplay, values.angleRecording);
    // The angle button carries its own tooltip; only the dot is drawn by the tile.
    if (angle.kind == AngleControl::Kind::dot && layout.angle.contains(at)) return angle.help;
    // The number and the tally have no help of their own and end here too.
    return {};
}

void paintInputTileBadges(QPainter& painter, const QRectF& bounds, const InputTileValues& values,
                          const QColor& windowBackground, const QColor& primaryLabel) {
    const InputTileFacts& f = values.facts;
    const InputTileBadgeLayout layout = inputTileBadgeLayout(bounds, values);
    // Paired with the restore at the end, so the caller's pen, brush, font, opacity and render
    // hints survive.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // Top-leading: number, angle control, solo.
    drawBadge(painter, layout.number, std::to_string(f.input.number), numberFont(), Qt::white, dimBlack, std::nullopt, 4);
    const AngleControl angle = angleControl(f.input.name, values.recordsForReplay, values.angleRecording);
    if (angle.kind == AngleControl::Kind::dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dimBlack);
        painter.drawEllipse(layout.angle);
        painter.setBrush(angle.fill);
        painter.drawEllipse(layout.angle.adjusted(3, 3, -3, -3));
    }
    if (values.soloed) drawBadge(painter, layout.solo, "S", soloFont(), Qt::black, SoloButton::colour(), std::nullopt, 4);

    // Top-trailing: REC, then the tally.
    if (const auto tally = tallyBadge(f.isLive, f.isPreview, f.liveOnAir, windowBackground, primaryLabel))
        drawBadge(painter, layout.tally, tally->text, badgeFont(), tally->textColour, tally->fill, tally->outline, 3);
    if (const auto rec = recBadge(f.isRecorded, f.recording))
        drawBadge(painter, layout.rec, rec->text, badgeFont(), rec->textColour, rec->fill, rec->outline, 3);

    // The name bar.
    const Padding pad = nameBarPadding(f.isLive, f.isPreview);
    const QFont nameFont = Fonts::text(9, QFont::Medium);
    const QFont formatFont = Fonts::text(10);
    // The taller of the two fonts sets the line, so the bar keeps its height whether or not a
    // format is shown.
    const double lineHeight = std::max(QFontMetricsF(nameFont).height(), QFontMetricsF(formatFont).height());
    const QRectF bar(bounds.left(), bounds.bottom() - lineHeight - pad.top - pad.bottom, bounds.width(),
                     lineHeight + pad.top + pad.bottom);
    QLinearGradient shade(bar.topLeft(), bar.bottomLeft());
    shade.setColorAt(0, Qt::transparent);
    shade.setColorAt(1, QColor(0, 0, 0, 153));
    painter.fillRect(bar, shade);
    const QRectF line = bar.adjusted(pad.side, pad.top, -pad.side, -pad.bottom);
    const double symbolSize = 10;
    painter.setOpacity(f.heard ? 1.0 : 0.55);
    SymbolIcon::paint(painter, QRectF(line.left(), line.center().y() - symbolSize / 2, symbolSize, symbolSize),
                      soundSymbol(f.input.audio, f.heard), Qt::white);
    // The dimming is for the sound symbol alone; without this reset the name and format of an
    // unheard input would fade too.
    painter.setOpacity(1);
    double nameLeft = line.left() + symbolSize + 4;
    double room = line.right() - nameLeft;
    // Collapses line breaks and runs of spaces, so the name is measured and drawn as a single
    // line.
    const QString name = QString::fromStdString(f.input.name).simplified();
    const QFontMetricsF nameMetrics(nameFont);
    if (f.input.format) {
        const QString format = QString::fromStdString(f.input.format->standardName());
        const QFontMetricsF formatMetrics(formatFont);
        const double formatWidth = formatMetrics.horizontalAdvance(format);
        // The name takes the room first; the format shows whole or not at all.
        const double nameWidth = std::min(nameMetrics.horizontalAdvance(name), room);
        // With a room of 100 and a name 60 wide, 36 is left for the format after the gap of 4. If
        // a format 30 wide is shown, the room drops to 66, which still holds the whole name. A
        // name wider than the room leaves -4.
        if (showsFormatLabel(f.input, formatWidth, room - nameWidth - 4)) {
            painter.setFont(formatFont);
            painter.setPen(QColor(255, 255, 255, 204));
            painter.drawText(QRectF(line.right() - formatWidth, line.top(), formatWidth, line.height()),
                             Qt::AlignRight | Qt::AlignVCenter, format);
            room -= formatWidth + 4;
        }
    }
    painter.setFont(nameFont);
    painter.setPen(Qt::white);
    // On a very narrow tile the room can be negative, hence the floor of zero. Eliding in the
    // middle keeps both the start and the end of a long name readable.
    PaintedText::draw(painter, QRectF(nameLeft, line.top(), std::max(0.0, room), line.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, name, Qt::ElideMiddle);
    painter.restore();
}

}  // namespace velmorant
