#include "ui/kit/EmptyStateView.h"

#include <string>

#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/InkFollower.h"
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
    // Symbol and description in the secondary ink of the appearance the view is shown in.
    followAppearance(icon, [icon, symbol = std::string(symbol ? symbol : "")] {
        icon->setPixmap(SymbolIcon::pixmap(symbol, 36, Theme::secondary(colorSchemeOf(icon))));
    });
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
    followInk(description_, [](const QWidget* where) { return Theme::secondary(colorSchemeOf(where)); });
    column->addWidget(description_);
    column->addStretch(1);
    setAccessibleName(title);
    setAccessibleDescription(description);
}

}  // namespace velmorant
