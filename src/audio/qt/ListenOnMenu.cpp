/*
 * Turns the prepared item list into Qt actions and links each choice back to the chooser. The menu
 * owns the action group, and the check marks reflect the choice read once at the start, so the
 * menu does not follow later changes.
 */
#include "audio/qt/ListenOnMenu.h"

#include <QAction>

#include "audio/ListenOnMenuItems.h"

namespace velmorant {

QActionGroup* addListenOnMenuItems(QMenu& menu, MonitorOutputChooser& chooser, const AudioDevices& devices) {
    auto* group = new QActionGroup(&menu);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const auto chosen = chooser.monitorOutputDeviceUID();
    for (const auto& item : ListenOnMenuItems::items(chosen, devices)) {
        switch (item.kind) {
            case ListenOnMenuItems::Item::Kind::divider: menu.addSeparator(); break;
            case ListenOnMenuItems::Item::Kind::note: menu.addAction(QString::fromStdString(item.label))->setEnabled(false); break;
            case ListenOnMenuItems::Item::Kind::choice: {
                QAction* action = menu.addAction(QString::fromStdString(item.label));
                action->setCheckable(true);
                action->setChecked(item.checked);
                group->addAction(action);
                // The item is captured by value because the list it comes from is gone once the
                // loop ends; the chooser is captured by reference. Setting the check emits
                // toggled, not triggered, so the handler does not call itself.
                QObject::connect(action, &QAction::triggered, action, [action, item, &chooser] {
                    // An optional group unchecks a checked item on a click; it stays the choice.
                    if (item.checked) action->setChecked(true);
                    ListenOnMenuItems::choose(item, chooser);
                });
                break;
            }
        }
    }
    return group;
}

}  // namespace velmorant
