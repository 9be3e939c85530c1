/*
 * Lays out an info icon beside a wrapping caption and hides the whole widget when there is no
 * note.
 */
#include "ui/mixer/MixNoteRow.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/Theme.h"

namespace velmorant {

MixNoteRow::MixNoteRow(QWidget* parent) : QWidget(parent) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    const QColor secondary = Theme::secondary(colorSchemeOf(this));
    auto* icon = new QLabel(this);
    icon->setPixmap(SymbolIcon::pixmap("info.circle", 14, secondary));
    line->addWidget(icon, 0, Qt::AlignTop);
    text_ = new QLabel(this);
    text_->setFont(Fonts::caption());
    text_->setWordWrap(true);
    useSecondaryText(text_);
    line->addWidget(text_, 1);
}

void MixNoteRow::setNote(const std::optional<std::string>& note) {
    // Needs a parent by then: Qt opens a parentless widget as a window of its own when it is made
    // visible. An empty string still counts as a note.
    setVisible(note.has_value());
    text_->setText(QString::fromStdString(note.value_or("")));
}

}  // namespace velmorant
