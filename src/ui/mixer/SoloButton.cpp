/*
 * Draws a toggle whose state belongs to its owner: a click only runs the given action, and the
 * look changes when the owner calls setOn. Changes of state, name or output go through refresh,
 * which derives the shown texts again and schedules a paint. A right click builds a new menu and
 * hands it to presentMenu, which can be replaced.
 */
#include "ui/mixer/SoloButton.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QPainter>

#include "audio/ListenOnMenuItems.h"
#include "audio/qt/ListenOnMenu.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

QColor SoloButton::colour() { return Theme::marker(); }

SoloButton::SoloButton(std::string name, bool labelled, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent),
      name_(std::move(name)),
      output_(ListenOnMenuItems::computerOutput),
      labelled_(labelled) {
    installMixerAccessibility();
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
    presentMenu = [this](std::unique_ptr<QMenu> menu) {
        // popup returns while the menu is still open, so ownership is released here; a unique_ptr
        // would destroy it at once. WA_DeleteOnClose frees it when it closes.
        QMenu* shown = menu.release();
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->popup(QCursor::pos());
    };
    refresh();
}

void SoloButton::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    refresh();
}

void SoloButton::setName(std::string name) {
    if (name == name_) return;
    name_ = std::move(name);
    refresh();
}

void SoloButton::setOutputName(std::string output) {
    if (output == output_) return;
    output_ = std::move(output);
    refresh();
}

// The devices are shared, but the chooser is a plain pointer that is not owned, so it has to stay
// alive while a menu can use it. Nothing here is painted, so no refresh is needed.
void SoloButton::setListenOn(std::shared_ptr<const AudioDevices> devices, MonitorOutputChooser* chooser) {
    devices_ = std::move(devices);
    chooser_ = chooser;
}

void SoloButton::refresh() {
    shown_ = SoloButtonState::derive(on_, name_, output_);
    setToolTip(QString::fromStdString(shown_.help));
    setAccessibleName(QString::fromStdString(shown_.accessibleName));
    update();
}

std::unique_ptr<QMenu> SoloButton::buildMenu() {
    auto menu = std::make_unique<QMenu>(this);
    if (devices_ && chooser_) addListenOnMenuItems(*menu, *chooser_, *devices_);
    return menu;
}

void SoloButton::contextMenuEvent(QContextMenuEvent* event) {
    // The right click chooses where to listen; it never solos.
    event->accept();
    if (presentMenu) presentMenu(buildMenu());
}

QSize SoloButton::sizeHint() const {
    if (!labelled_) return {20, 18};
    const QFontMetrics metrics(Fonts::caption(QFont::DemiBold));
    // Margin 6, symbol 12, gap 3, the text and margin 6. paintEvent relies on the same sums: the
    // text starts at 21, and 27 is the width without the text.
    return {6 + 12 + 3 + metrics.horizontalAdvance("Solo") + 6, 18};
}

void SoloButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen of width 1 is centred on its path, so the half-pixel inset keeps the border inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor secondary = palette().color(QPalette::PlaceholderText);
    painter.setBrush(on_ ? colour() : QColor(Qt::transparent));
    QColor border = on_ ? colour() : secondary;
    // Only the border is faded while off; the letter or symbol keeps the full secondary colour.
    if (!on_) border.setAlphaF(0.5f);
    painter.setPen(QPen(border, 1));
    painter.drawRoundedRect(box, 4, 4);
    const QColor ink = on_ ? QColor(Qt::black) : secondary;
    painter.setPen(ink);
    if (!labelled_) {
        painter.setFont(Fonts::caption(QFont::Black));
        painter.drawText(rect(), Qt::AlignCenter, "S");
        return;
    }
    painter.setFont(Fonts::caption(QFont::DemiBold));
    SymbolIcon::paint(painter, QRectF(6, (height() - 12) / 2.0, 12, 12), "headphones", ink);
    painter.drawText(QRectF(21, 0, width() - 27, height()), Qt::AlignLeft | Qt::AlignVCenter, "Solo");
}

}  // namespace velmorant
