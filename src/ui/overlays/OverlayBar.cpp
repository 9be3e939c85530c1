/*
 * Places the caption and four tiles by hand and runs the title editor for one slot at a time. The
 * tiles' size hints drive both `sizeHint` and `place`, so the two must add up widths and spacing
 * in the same way. A tile asks for the editor through the callback it is given, and the editor
 * saves through the overlay commands, not through the bar.
 */
#include "ui/overlays/OverlayBar.h"

#include <algorithm>

#include <QResizeEvent>
#include <QLabel>

#include "control/OperatorActions.h"
#include "program/OverlaySetting.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"
#include "ui/overlays/OverlayTile.h"
#include "ui/overlays/TitleEditorSheet.h"

namespace velmorant {

OverlayBar::OverlayBar(const OverlayBarSources& sources, QWidget* parent) : QWidget(parent), sources_(sources) {
    setObjectName("OverlayBar");
    setAccessibleName("Overlays");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* caption = new QLabel("Overlays", this);
    caption_ = caption;
    caption->setObjectName("caption");
    caption->setFont(Fonts::caption(QFont::DemiBold));
    followInk(caption, [](const QWidget* where) { return Theme::secondary(colorSchemeOf(where)); });
    caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    caption->setToolTip("Overlays go over Program, after the delay: they air the moment you put them on. The input's "
                        "own recording stays clean.");
    // Slots count from 1 and the array from 0: slot 4 is `tiles_[3]`.
    for (int number = 1; number <= 4; ++number) {
        auto* tile = new OverlayTile(sources_.tiles, number, [this, number] { editTitle(number); }, this);
        tiles_[size_t(number - 1)] = tile;
    }
    place();
}

// The row is placed by hand rather than by a layout: a change of the tiles' width then asks the
// inputs bar to lay out once, together with its own tiles, instead of in a later round.
QSize OverlayBar::sizeHint() const {
    int width = caption_->sizeHint().width();
    int height = caption_->sizeHint().height();
    for (OverlayTile* tile : tiles_) {
        // Four tiles 104 wide add 4 × (6 + 104) = 440 to the caption's width; compact ones, 82
        // wide, add 352.
        width += spacing + tile->sizeHint().width();
        height = std::max(height, tile->sizeHint().height());
    }
    return {width, height};
}

void OverlayBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void OverlayBar::place() {
    const QSize caption = caption_->sizeHint();
    caption_->setGeometry(0, (height() - caption.height()) / 2, caption.width(), caption.height());
    int x = caption.width();
    for (OverlayTile* tile : tiles_) {
        x += spacing;
        const int width = tile->sizeHint().width();
        tile->setGeometry(x, 0, width, height());
        x += width;
    }
}

void OverlayBar::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    // The tiles change first, because `updateGeometry` and `place` work from their new size hints.
    for (OverlayTile* tile : tiles_) tile->setCompact(compact);
    updateGeometry();
    place();
}

TitleEditorSheet* OverlayBar::titleSheet() const { return sheet_.data(); }

void OverlayBar::editTitle(int number) {
    // Rejecting the open editor runs its `finished` handler, which clears `editingTitle_`; the new
    // number must therefore be stored afterwards.
    if (sheet_) sheet_->reject();
    editingTitle_ = number;
    auto* sheet = new TitleEditorSheet(
        sources_.tiles.program, sources_.tiles.settings,
        [&actions = sources_.tiles.actions](int slot, const OverlayContent& content) { actions.setOverlay(slot, content); },
        number,
        renderer_, window());
    // The sheet deletes itself when closed, and the `QPointer` in `sheet_` then becomes null.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet_ = sheet;
    // Dismissed by Save or Cancel alike: nothing else happens.
    QObject::connect(sheet, &QDialog::finished, this, [this, sheet](int) {
        // Only the current sheet may clear the number, so a late signal from a replaced one leaves
        // the new slot's number alone.
        if (sheet_ == sheet) editingTitle_.reset();
    });
    sheet->present();
}

}  // namespace velmorant
