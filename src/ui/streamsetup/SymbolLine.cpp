/*
 * Lays out an icon label and its text in one row with withSymbol; showSymbol then draws into that
 * icon and keeps a key of the last drawing in a property on the label.
 */
#include "ui/streamsetup/SymbolLine.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

#include "ui/kit/model/SymbolIcon.h"

namespace velmorant {

QWidget* withSymbol(QLabel* text, QLabel*& icon, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    icon = new QLabel(row);
    icon->setAccessibleName({});  // the text beside it says it in words
    layout->addWidget(icon, 0, Qt::AlignTop);
    text->setParent(row);
    layout->addWidget(text, 1);
    return row;
}

void showSymbol(QLabel* icon, const char* name, const QColor& ink, const QLabel* beside) {
    const QString key = QString::fromUtf8(name) + ink.name(QColor::HexArgb);
    // A new label has no key and reads as empty, while the built key ends in the ink as #AARRGGBB,
    // so the first call draws.
    if (icon->property("symbolKey").toString() == key) return;
    icon->setProperty("symbolKey", key);
    icon->setProperty("symbolName", QString::fromUtf8(name));
    icon->setPixmap(SymbolIcon::pixmap(name, QFontMetrics(beside->font()).height(), ink));
}

}  // namespace velmorant
