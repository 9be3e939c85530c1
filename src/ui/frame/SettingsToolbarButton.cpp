#include "ui/frame/SettingsToolbarButton.h"

#include <QEvent>
#include <QIcon>

#include "ui/kit/model/ShortcutText.h"
#include "ui/kit/model/SymbolIcon.h"

namespace velmorant {

SettingsToolbarButton::SettingsToolbarButton(std::function<void()> openSettings, QWidget* parent)
    : QToolButton(parent), openSettings_(std::move(openSettings)) {
    setText("Settings");
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setToolTip(QString::fromStdString("Settings (" + shortcutText("Ctrl+,") + ")"));
    setAccessibleName("Settings");
    paintIcon();
    connect(this, &QToolButton::clicked, this, [this] {
        if (openSettings_) openSettings_();
    });
}

void SettingsToolbarButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) paintIcon();
}

void SettingsToolbarButton::paintIcon() {
    setIcon(QIcon(SymbolIcon::pixmap("gearshape", 32, palette().color(QPalette::ButtonText))));
}

}  // namespace velmorant
