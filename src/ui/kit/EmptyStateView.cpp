#include "ui/kit/EmptyStateView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

EmptyStateView::EmptyStateView(const QString& title, const char* symbol, const QString& description, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    column->addStretch(1);
    auto* icon = new QLabel(this);
    icon->setPixmap(SymbolIcon::pixmap(symbol, 36, Theme::secondary(ColorScheme::dark)));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    title_ = new QLabel(title, this);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(Fonts::text(15, QFont::DemiBold));
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_);
    description_ = new QLabel(description, this);
    description_->setTextFormat(Qt::PlainText);
    description_->setFont(Fonts::callout());
    description_->setWordWrap(true);
    description_->setAlignment(Qt::AlignCenter);
    QPalette palette = description_->palette();
    palette.setColor(QPalette::WindowText, Theme::secondary(ColorScheme::dark));
    description_->setPalette(palette);
    column->addWidget(description_);
    column->addStretch(1);
    setAccessibleName(title);
    setAccessibleDescription(description);
}

}  // namespace velmorant
