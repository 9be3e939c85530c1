/*
 * Paints one line of text that a callback works out, in a leaf sized for the widest text it may
 * have to show. refresh runs the callback and stores its line, and the size, the baseline and the
 * painting all read that stored line with the widget's font, so they agree on where the text sits.
 * Clicks, keys and the hover plate take effect only while the leaf is clickable.
 */
#include "ui/delay/BandLeaf.h"

#include <algorithm>

#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace {
constexpr int platePadding = 6;
}

QColor bandFill(const QWidget* widget) {
    const QColor window = widget->palette().color(QPalette::Window);
    const QColor veil = Theme::primary(colorSchemeOf(widget));
    const double a = 0.07;
    // Mixed channel by channel into an opaque colour: a window channel of 1.0 under a veil of 0.0
    // gives 0.93.
    return QColor::fromRgbF(float(window.redF() * (1 - a) + veil.redF() * a),
                            float(window.greenF() * (1 - a) + veil.greenF() * a),
                            float(window.blueF() * (1 - a) + veil.blueF() * a));
}

BandLeaf::BandLeaf(Clocks& clocks, QFont font, ClocksSnapshot::FieldSet fields, std::function<BandLine()> compute,
                   QWidget* parent)
    : QWidget(parent), compute_(std::move(compute)) {
    setFont(font);
    // Qt no longer clears the background first, so paintEvent has to cover the whole rect, as its
    // first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (ClocksSnapshot::Field field : allClocksFields)
        if (fields.contains(field)) connections_.push_back(clocks.connect(field, [this] { refresh(); }));
    // The callback already runs here, so all it captures must be usable before the leaf is
    // constructed.
    refresh();
}

void BandLeaf::setClickable(bool clickable) {
    clickable_ = clickable;
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_Hover, clickable);
    updateGeometry();
}

void BandLeaf::refresh() {
    BandLine next = compute_();
    if (next == line_) return;
    const bool wider = next.widths != line_.widths;
    line_ = std::move(next);
    setAccessibleName(QString::fromStdString(line_.spoken));
    // The text can outgrow the leaf while its reserves stay the same, so the fit is tested too. A
    // clickable leaf 100 wide has 100 - 12 = 88 for text.
    if (wider || widest() > width() - (clickable_ ? 2 * platePadding : 0)) updateGeometry();
    update();
}

int BandLeaf::widest() const {
    const QFontMetrics metrics(font());
    int w = metrics.horizontalAdvance(QString::fromStdString(line_.text));
    for (const std::string& t : line_.widths) w = std::max(w, metrics.horizontalAdvance(QString::fromStdString(t)));
    return w;
}

int BandLeaf::valueBaseline() const { return QFontMetrics(font()).ascent(); }

QSize BandLeaf::sizeHint() const {
    return {widest() + (clickable_ ? 2 * platePadding : 0) + 1, QFontMetrics(font()).height()};
}

void BandLeaf::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (clickable_) hovering_ = true, update();
}

void BandLeaf::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (clickable_) hovering_ = false, update();
}

void BandLeaf::mouseReleaseEvent(QMouseEvent* event) {
    if (clickable_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        clickListeners_.emit();
    QWidget::mouseReleaseEvent(event);
}

void BandLeaf::keyPressEvent(QKeyEvent* event) {
    // Without a listener the key goes to the base class, which ignores it so that a parent can
    // take it.
    if (clickable_ && !clickListeners_.empty() && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)) {
        clickListeners_.emit();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BandLeaf::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter painter(this);
    painter.fillRect(rect(), bandFill(this));
    if (hovering_) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor plate = Theme::primary(colorSchemeOf(this));
        plate.setAlphaF(0.1f);
        painter.setBrush(plate);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    const QString text = QString::fromStdString(line_.text);
    const QFont shown = paintFont();
    painter.setFont(shown);
    painter.setPen(line_.colour.isValid() ? line_.colour : Theme::primary(colorSchemeOf(this)));
    if (shown == font()) {
        // Aligned to the top, the text has its baseline one ascent down, where valueBaseline
        // reports it.
        painter.drawText(QRect(0, 0, width(), height()), Qt::AlignHCenter | Qt::AlignTop, text);
        return;
    }
    // Shrunk: still centred, and still on the band's value line.
    const double advance = QFontMetricsF(shown).horizontalAdvance(text);
    painter.drawText(QPointF((width() - advance) / 2, valueBaseline()), text);
}

QFont BandLeaf::paintFont() const {
    const double advance = QFontMetricsF(font()).horizontalAdvance(QString::fromStdString(line_.text));
    const double room = width() - (clickable_ ? 2 * platePadding : 0);
    // The last test keeps an empty text out of the division below.
    if (minimumScale_ >= 1 || advance <= room || advance <= 0) return font();
    QFont shrunk = font();
    // With a minimum scale of 0.6, a text of 100 in a room of 80 gets 0.8 of the size; in a room
    // of 50 it stops at 0.6 and the rest is cut.
    shrunk.setPointSizeF(font().pointSizeF() * std::max(minimumScale_, room / advance));
    return shrunk;
}

}  // namespace velmorant
