#include "ui/overlays/OverlayBar.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Theme.h"
#include "ui/overlays/OverlayTile.h"
#include "ui/overlays/TitleEditorSheet.h"

namespace velmorant {

OverlayBar::OverlayBar(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName("OverlayBar");
    setAccessibleName("Overlays");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* caption = new QLabel("Overlays", this);
    caption->setObjectName("caption");
    caption->setFont(Fonts::caption(QFont::DemiBold));
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, Theme::secondary(colorSchemeOf(this)));
    caption->setPalette(palette);
    caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    caption->setToolTip("Overlays go over Program, after the delay: they air the moment you put them on. The input's "
                        "own recording stays clean.");
    row->addWidget(caption, 0, Qt::AlignVCenter);
    for (int number = 1; number <= 4; ++number) {
        auto* tile = new OverlayTile(state_, number, [this, number] { editTitle(number); }, this);
        tiles_[size_t(number - 1)] = tile;
        row->addWidget(tile);
    }
}

void OverlayBar::setCompact(bool compact) {
    for (OverlayTile* tile : tiles_) tile->setCompact(compact);
}

TitleEditorSheet* OverlayBar::titleSheet() const { return sheet_.data(); }

void OverlayBar::editTitle(int number) {
    if (sheet_) sheet_->reject();
    editingTitle_ = number;
    auto* sheet = new TitleEditorSheet(state_, number, renderer_, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet_ = sheet;
    // Dismissed by Save or Cancel alike: nothing else happens.
    QObject::connect(sheet, &QDialog::finished, this, [this, sheet](int) {
        if (sheet_ == sheet) editingTitle_.reset();
    });
    sheet->present();
}

}  // namespace velmorant
