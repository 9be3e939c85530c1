/*
 * Shows a warning triangle beside a wrapping text and keeps both in the caution ink when the
 * palette changes.
 */
#include "ui/recordings/RecordingCautionText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "ui/kit/model/Fonts.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/model/SymbolIcon.h"

namespace velmorant {

RecordingCautionText::RecordingCautionText(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    icon_ = new QLabel(this);
    icon_->setAlignment(Qt::AlignTop);
    row->addWidget(icon_, 0, Qt::AlignTop);
    text_ = new QLabel(this);
    // Plain text, so that characters such as < in a caution are shown and not read as markup.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setFont(Fonts::callout());
    row->addWidget(text_, 1);
    restyle();
}

void RecordingCautionText::setText(const QString& text) { text_->setText(text); }
QString RecordingCautionText::text() const { return text_->text(); }

void RecordingCautionText::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) restyle();
}

void RecordingCautionText::restyle() {
    const QColor ink = RoleInk{Theme::Role::caution}.resolve(this);
    icon_->setPixmap(SymbolIcon::pixmap("exclamationmark.triangle.fill", 14, ink));
    QPalette palette = text_->palette();
    // The icon is a rendered pixmap and is made anew each time, before this test; the label's
    // palette is set only when its ink really differs.
    if (palette.color(QPalette::WindowText) == ink) return;
    palette.setColor(QPalette::WindowText, ink);
    text_->setPalette(palette);
}

}  // namespace velmorant
