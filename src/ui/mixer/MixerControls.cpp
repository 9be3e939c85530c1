/*
 * Implements the mixer's hand-drawn controls: a fader, a balance slider and a knob on one shared
 * base, and the small square buttons. The base turns a press, drag or double-click into a new
 * value, hands it to the setter and refreshes; each control supplies its own drag arithmetic, help
 * text and painting, with the scales left to its rules. Values are read through the getter when
 * they are needed, so whoever changes one elsewhere must call refresh(). The increase and decrease
 * actions take the same write path as the mouse.
 */
#include "ui/mixer/MixerControls.h"

#include <cmath>

#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"

namespace velmorant {

namespace {

// Replaces the colour's alpha rather than scaling it. The colour is passed by value, so the
// caller's stays as it was.
QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

QColor grey(double level) { return QColor::fromRgbF(float(level), float(level), float(level)); }

}  // namespace

// ---- MixerControl

MixerControl::MixerControl(Getter get, Setter set, QWidget* parent)
    : QWidget(parent), get_(std::move(get)), set_(std::move(set)) {
    // The base does not call refresh() here: during its constructor a virtual call such as
    // helpText() would not reach the derived class. Each derived constructor calls it last, once
    // its name or label is set.
    installMixerAccessibility();
    setFocusPolicy(Qt::NoFocus);
}

// The tool tip states the current value, so it has to be renewed along with the picture.
void MixerControl::refresh() {
    setToolTip(helpText());
    update();
}

// The refresh comes after the setter and reads the value back through the getter, so the control
// shows what was stored, even if that differs from what was asked for.
void MixerControl::write(double value) {
    if (set_) set_(value);
    refresh();
}

void MixerControl::mousePressEvent(QMouseEvent* event) {
    // An ignored press passes on to the parent widget, and dragStart_ stays empty, so the moves
    // that follow do nothing here.
    if (event->button() != Qt::LeftButton || !hits(event->position())) {
        event->ignore();
        return;
    }
    pressedAt_ = event->position();
    dragStart_ = startValue();
    // A press already writes once, with a translation of zero, before the pointer has moved.
    write(dragged(*dragStart_, {}));
}

void MixerControl::mouseMoveEvent(QMouseEvent* event) {
    if (!dragStart_) return;
    // The distance is measured from the press and not from the last move, so rounding or limits
    // applied on the way do not add up. After a press at y 100, moves to 90 and then 80 give -10
    // and -20, both from the same start.
    write(dragged(*dragStart_, event->position() - pressedAt_));
}

void MixerControl::mouseReleaseEvent(QMouseEvent*) { dragStart_.reset(); }

// Qt sends the second press of a double-click here instead of to mousePressEvent(). With
// dragStart_ cleared, moving before the release cannot drag the value away from its reset.
void MixerControl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !hits(event->position())) {
        event->ignore();
        return;
    }
    dragStart_.reset();
    write(resetValue());
}

void MixerControl::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The ink is looked up while painting, so a repaint is enough to take on a new palette.
    if (event->type() == QEvent::PaletteChange) update();
}

// ---- MixerFaderView

MixerFaderView::MixerFaderView(Getter db, Setter setDB, std::string name, MixerFaderRules::Range range,
                               double thumbHeight, QWidget* parent)
    : MixerControl(std::move(db), std::move(setDB), parent), name_(std::move(name)), range_(range),
      thumbHeight_(thumbHeight) {
    setAccessibleName(QString::fromStdString(MixerFaderRules::accessibilityLabel(name_)));
    setFixedWidth(int(MixerFaderRules::width));
    refresh();
}

// The name is part of both the accessible name and the help text, so both are renewed.
void MixerFaderView::setName(std::string name) {
    if (name == name_) return;
    name_ = std::move(name);
    setAccessibleName(QString::fromStdString(MixerFaderRules::accessibilityLabel(name_)));
    refresh();
}

QString MixerFaderView::accessibleValueText() const {
    return QString::fromStdString(MixerFaderRules::valueText(value()));
}

void MixerFaderView::accessibilityIncrement() { write(MixerFaderRules::increment(value(), range_)); }
void MixerFaderView::accessibilityDecrement() { write(MixerFaderRules::decrement(value(), range_)); }

// The drag starts from a position along the travel and not from a dB value; dragged() turns the
// moved position back into dB for write().
double MixerFaderView::startValue() const { return MixerFaderRules::position(value()); }

double MixerFaderView::dragged(double start, QPointF translation) const {
    // Uses the same travel as paintEvent(), so dragging and drawing agree on the scale.
    return MixerFaderRules::dragged(start, translation.y(), MixerFaderRules::travel(height(), thumbHeight_), range_);
}

QString MixerFaderView::helpText() const { return QString::fromStdString(MixerFaderRules::help(name_, value())); }

void MixerFaderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double travel = MixerFaderRules::travel(height(), thumbHeight_);
    const QColor ink = primary();
    for (const double mark : {10.0, 0.0, -10.0, -20.0, -30.0, -60.0}) {
        const double markWidth = mark == 0 ? 20 : 14;
        // Position 1 is the top of the travel and 0 the bottom, while y grows downwards. Half a
        // thumb is added because a mark belongs to the thumb's centre. With a travel of 200 and a
        // thumb 12 high, position 1 lands at y 6, 0.5 at 106 and 0 at 206.
        const double y = (1 - MixerFaderRules::position(mark)) * travel + thumbHeight_ / 2;
        // The 0 dB mark is wider and stronger than the rest, so it can be found at a glance.
        painter.fillRect(QRectF((w - markWidth) / 2, y, markWidth, 1), withAlpha(ink, mark == 0 ? 0.55 : 0.22));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(ink, 0.40));
    // The rail starts half a thumb down and is as long as the travel, so it covers just the path
    // of the thumb's centre. The thumb is painted later to lie on top.
    painter.drawRoundedRect(QRectF((w - 3) / 2, thumbHeight_ / 2, 3, travel), 1.5, 1.5);

    const QRectF thumb((w - 22) / 2, MixerFaderRules::thumbTop(value(), height(), thumbHeight_), 22, thumbHeight_);
    painter.setBrush(QColor(0, 0, 0, 77));  // shadow, 1 point down
    painter.drawRoundedRect(thumb.translated(0, 1), 2.5, 2.5);
    QLinearGradient fill(thumb.topLeft(), thumb.bottomLeft());
    fill.setColorAt(0, grey(0.92));
    fill.setColorAt(1, grey(0.70));
    painter.setBrush(fill);
    painter.drawRoundedRect(thumb, 2.5, 2.5);
    painter.fillRect(QRectF(thumb.left(), thumb.center().y() - 0.5, thumb.width(), 1), QColor(0, 0, 0, 166));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 77), 0.5));
    // The outline is 0.5 wide, so insetting it by half of that keeps it within the thumb.
    painter.drawRoundedRect(thumb.adjusted(0.25, 0.25, -0.25, -0.25), 2.5, 2.5);
}

// ---- MixerBalanceView

MixerBalanceView::MixerBalanceView(Getter balance, Setter setBalance, std::string name, QWidget* parent)
    : MixerControl(std::move(balance), std::move(setBalance), parent), name_(std::move(name)) {
    setAccessibleName(QString::fromStdString(MixerBalanceRules::accessibilityLabel(name_)));
    setFixedHeight(int(MixerBalanceRules::height));
    refresh();
}

void MixerBalanceView::setName(std::string name) {
    if (name == name_) return;
    name_ = std::move(name);
    setAccessibleName(QString::fromStdString(MixerBalanceRules::accessibilityLabel(name_)));
    refresh();
}

QString MixerBalanceView::accessibleValueText() const {
    return QString::fromStdString(MixerBalanceRules::valueText(value()));
}

void MixerBalanceView::accessibilityIncrement() { write(MixerBalanceRules::increment(value())); }
void MixerBalanceView::accessibilityDecrement() { write(MixerBalanceRules::decrement(value())); }

double MixerBalanceView::dragged(double start, QPointF translation) const {
    // Only sideways movement counts, measured against the full width of the control.
    return MixerBalanceRules::dragged(start, translation.x(), width());
}

QString MixerBalanceView::helpText() const { return QString::fromStdString(MixerBalanceRules::help(value())); }

void MixerBalanceView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    const QColor ink = primary();
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(ink, 0.30));
    painter.drawRoundedRect(QRectF(0, (h - 3) / 2, w, 3), 1.5, 1.5);
    // Marks the centre of the track. It is drawn before the thumb, which hides it when it sits
    // there.
    painter.fillRect(QRectF(w / 2, (h - 8) / 2, 1, 8), withAlpha(ink, 0.45));
    const QRectF thumb(MixerBalanceRules::thumbX(value(), w), (h - 10) / 2, MixerBalanceRules::thumbWidth, 10);
    painter.setBrush(grey(0.85));
    painter.drawRoundedRect(thumb, 2, 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 77), 0.5));
    painter.drawRoundedRect(thumb.adjusted(0.25, 0.25, -0.25, -0.25), 2, 2);
}

// ---- MixerKnobView

MixerKnobView::MixerKnobView(Getter value, Setter setValue, std::string label, QWidget* parent)
    : MixerControl(std::move(value), std::move(setValue), parent), label_(std::move(label)) {
    setAccessibleName(QString::fromStdString(label_));
    setFixedSize(int(MixerKnobRules::size), int(MixerKnobRules::size));
    refresh();
}

QString MixerKnobView::accessibleValueText() const {
    return QString::fromStdString(MixerKnobRules::valueText(value()));
}

void MixerKnobView::accessibilityIncrement() { write(MixerKnobRules::increment(value())); }
void MixerKnobView::accessibilityDecrement() { write(MixerKnobRules::decrement(value())); }

double MixerKnobView::dragged(double start, QPointF translation) const {
    // Only vertical movement turns the knob; moving sideways or around it has no effect.
    return MixerKnobRules::dragged(start, translation.y());
}

QString MixerKnobView::helpText() const { return QString::fromStdString(MixerKnobRules::help(label_, value())); }

// Only the round face takes the mouse, not the corners of its square widget. If the knob were 30
// across, the radius would be 15: a point 10 left of and 10 above the centre gives 200 against 225
// and hits, while the corner gives 450 and misses.
bool MixerKnobView::hits(QPointF point) const {
    const QPointF centre = QRectF(rect()).center();
    const double radius = std::min(width(), height()) / 2.0;
    const QPointF d = point - centre;
    return d.x() * d.x() + d.y() * d.y() <= radius * radius;
}

void MixerKnobView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = primary();
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(withAlpha(ink, 0.12));
    painter.setPen(QPen(withAlpha(ink, 0.30), 1));
    painter.drawEllipse(circle);
    // The origin moves to the centre before the rotation, so the pointer turns about the middle of
    // the knob and not about its corner.
    painter.translate(QRectF(rect()).center());
    painter.rotate(MixerKnobRules::pointerAngle(value()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    // Drawn as if pointing straight up, from 8.5 to 1.5 above the centre; the rotation above does
    // the turning.
    painter.drawRoundedRect(QRectF(-1, -5 - 3.5, 2, 7), 1, 1);
}

// ---- MixerSquareFace and MixerSquareButton

MixerSquareFace::MixerSquareFace(Content content, QColor colour, QWidget* parent)
    : QWidget(parent), content_(std::move(content)), colour_(std::move(colour)) {}

void MixerSquareFace::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    update();
}

// Takes all it draws as arguments, so a face can be painted without a MixerSquareFace widget. The
// painter's state is saved and restored, so the caller's pen, brush and font survive.
void MixerSquareFace::paint(QPainter& painter, const QRectF& rect, bool on, const QColor& colour,
                            const Content& content, const QColor& primary) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(on ? colour : withAlpha(primary, 0.06));
    painter.setPen(QPen(on ? colour : withAlpha(primary, 0.22), 1));
    painter.drawRoundedRect(face, 3, 3);
    // The lit face is filled with the full colour, so its content turns black instead of using the
    // palette's ink.
    const QColor ink = on ? QColor(Qt::black) : withAlpha(primary, 0.75);
    // A symbol takes precedence; the text is drawn only when there is none.
    if (!content.symbol.empty()) {
        SymbolIcon::paint(painter, rect.adjusted(4, 4, -4, -4), content.symbol, ink);
    } else {
        painter.setPen(ink);
        painter.setFont(Fonts::text(10, QFont::Black));
        painter.drawText(rect, Qt::AlignCenter, QString::fromStdString(content.text));
    }
    painter.restore();
}

void MixerSquareFace::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), on_, colour_, content_, palette().color(QPalette::WindowText));
}

MixerSquareButton::MixerSquareButton(MixerSquareFace::Content content, QColor colour,
                                     const std::string& accessibilityLabel, const std::string& help,
                                     std::function<void()> action, QWidget* parent)
    : SquareFacedButton(std::move(content), std::move(colour), parent) {
    installMixerAccessibility();
    setAccessibleName(QString::fromStdString(accessibilityLabel));
    setToolTip(QString::fromStdString(help));
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    // The connection owns the action, so it lives as long as the button does. An empty action
    // makes a click do nothing.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

QString MixerSquareButton::accessibleValueText() const {
    return QString::fromStdString(MixerSquareButtonRules::valueText(isOn()));
}

// ---- MixerMenuButton

MixerMenuButton::MixerMenuButton(MixerSquareFace::Content content, QColor colour, QWidget* parent)
    : SquareFacedButton(std::move(content), std::move(colour), parent) {
    installMixerAccessibility();
    setPopupMode(QToolButton::InstantPopup);
    // QToolButton does not take ownership of its menu, so the button is made its parent. The menu
    // starts empty; its user fills it, as the strips do on aboutToShow.
    setMenu(new QMenu(this));
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
}

}  // namespace velmorant
