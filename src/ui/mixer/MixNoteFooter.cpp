/*
 * Builds a row with an icon and a wrapping caption next to a Done button, and shows or hides that
 * row as notes come and go.
 */
#include "ui/mixer/MixNoteFooter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

MixNoteFooter::MixNoteFooter(QWidget* parent) : QWidget(parent) {
    auto* footer = new QHBoxLayout(this);
    footer->setContentsMargins(12, 12, 12, 12);

    noteRow_ = new QWidget(this);
    auto* line = new QHBoxLayout(noteRow_);
    line->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(noteRow_);
    icon->setPixmap(SymbolIcon::pixmap("info.circle", 14, Theme::secondary(colorSchemeOf(this))));
    line->addWidget(icon, 0, Qt::AlignTop);
    text_ = new QLabel(noteRow_);
    text_->setFont(Fonts::caption());
    text_->setWordWrap(true);
    useSecondaryText(text_);
    line->addWidget(text_, 1);
    footer->addWidget(noteRow_, 1);

    // With the note row hidden, this stretch takes the free width and keeps Done at the trailing
    // end.
    footer->addStretch();
    done_ = new QPushButton("Done", this);
    done_->setDefault(true);
    footer->addWidget(done_);
}

void MixNoteFooter::setNote(const std::optional<std::string>& note) {
    // Presence decides, not the text: an empty string still shows the row with its icon.
    noteRow_->setVisible(note.has_value());
    text_->setText(QString::fromStdString(note.value_or("")));
}

}  // namespace velmorant
