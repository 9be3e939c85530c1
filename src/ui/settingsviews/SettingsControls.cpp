/*
 * Builds toggle rows for a settings group and redraws them later. addToggle() ties the operator's
 * clicks to a callback and returns the checkbox, which a page keeps and passes to showToggle()
 * whenever the stored value may have changed.
 */
#include "ui/settingsviews/SettingsControls.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/SettingsRows.h"

namespace velmorant {

QCheckBox* addToggle(SettingsGroup* group, const QString& title, const QString& description,
                     std::function<void(bool)> onToggle) {
    auto* row = new QWidget;
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* toggle = new QCheckBox(title, row);
    toggle->setAccessibleName(title);
    column->addWidget(toggle);
    if (!description.isEmpty()) {
        auto* second = new QLabel(description, row);
        second->setWordWrap(true);
        second->setContentsMargins(24, 0, 0, 0);
        useSecondaryText(second);
        toggle->setAccessibleDescription(description);
        column->addWidget(second);
    }
    // `clicked` is the operator's: refreshing the shown value never writes.
    QObject::connect(toggle, &QCheckBox::clicked, toggle, [onToggle = std::move(onToggle)](bool on) {
        // An empty callback is allowed: a click then changes only the box.
        if (onToggle) onToggle(on);
    });
    group->addRow(row);
    return toggle;
}

void showToggle(QCheckBox* toggle, bool on) {
    if (toggle->isChecked() == on) return;
    // setChecked() emits `toggled` on a change; blocking it keeps a redraw from looking like an
    // edit to listeners.
    const QSignalBlocker quiet(toggle);
    toggle->setChecked(on);
}

void showRow(SettingsGroup* group, QWidget* field, bool visible) { group->setRowVisible(field, visible); }

}  // namespace velmorant
