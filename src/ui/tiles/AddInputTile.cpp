/*
 * Draws a tile that looks like an empty slot and opens a menu built on demand. The menu starts
 * empty: its `aboutToShow` signal calls `rebuildMenu`, which fetches the entries, compares them
 * with those last shown and replaces the Qt actions only if they differ. A model change goes the
 * same way, but only while the menu is visible.
 */
#include "ui/tiles/AddInputTile.h"

#include <QMenu>
#include <QPainter>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/tiles/TileOutline.h"

namespace velmorant {

AddInputTile::AddInputTile(std::function<std::vector<AddInputMenu::Entry>()> entries,
                           std::function<void(const AddInputMenu::Choice&)> perform, QWidget* parent)
    : QToolButton(parent), entries_(std::move(entries)), perform_(std::move(perform)) {
    setObjectName("AddInputTile");
    setPopupMode(QToolButton::InstantPopup);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFixedWidth(tileWidth);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName("Add Input");
    setToolTip(QString("Add a camera or other input to the switcher (up to %1). With two or more, number keys pick inputs.")
                   .arg(inputLimit));
    // `setMenu` does not take ownership; the tile owns the menu as its parent.
    auto* menu = new QMenu(this);
    connect(menu, &QMenu::aboutToShow, this, [this] { rebuildMenu(); });
    setMenu(menu);
}

void AddInputTile::rebuildMenu() {
    std::vector<AddInputMenu::Entry> next = entries_();
    // `built_` is needed for the first run: an empty list would otherwise equal the initial
    // `shown_` and not count as a build.
    if (built_ && next == shown_) return;
    AddInputMenu::replace(*menu(), next, perform_);
    // Moved only after `replace` has read it.
    shown_ = std::move(next);
    built_ = true;
    ++builds_;
}

void AddInputTile::modelChanged() {
    // A closed menu needs no work here, since opening it rebuilds it anyway.
    if (menu()->isVisible()) rebuildMenu();
}

QSize AddInputTile::sizeHint() const { return {tileWidth, 72}; }

void AddInputTile::paintEvent(QPaintEvent*) {
    // The face is drawn here in full: no button bevel and no menu arrow.
    QPainter painter(this);
    const QColor secondary = Theme::secondary(colorSchemeOf(this));
    const QRectF bounds(rect());
    TileOutline::paint(painter, bounds, secondary);
    const QFont caption = Fonts::text(9);
    const double captionHeight = QFontMetricsF(caption).height();
    const double symbol = 18, spacing = 2;
    // Centres plus, gap and caption as one block. With a height of 72 and a caption 12 high, the
    // plus starts at (72 - 18 - 2 - 12) / 2 = 20 and the caption at 40.
    const double top = (bounds.height() - symbol - spacing - captionHeight) / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    SymbolIcon::paint(painter, QRectF((bounds.width() - symbol) / 2, top, symbol, symbol), "plus", secondary);
    painter.setPen(secondary);
    painter.setFont(caption);
    painter.drawText(QRectF(0, top + symbol + spacing, bounds.width(), captionHeight), Qt::AlignHCenter | Qt::AlignTop,
                     "Add Input");
}

}  // namespace velmorant
