/*
 * Offers each size as a checkable action; choosing one writes its height through `store`, which
 * must outlive `menu` because the actions refer to it.
 */
#include "ui/tiles/InputTileSizeMenu.h"

#include <optional>

#include <QAction>
#include <QMenu>
#include <QString>

#include "settings/DefaultsStore.h"
#include "ui/tiles/model/InputTileSize.h"

namespace velmorant::InputTileSizes {

void fillMenu(QMenu& menu, DefaultsStore& store) {
    const std::optional<InputTileSize> current = matching(readChosenHeight(store));
    for (InputTileSize size : all) {
        QAction* action = menu.addAction(QString::fromStdString(label(size)));
        action->setCheckable(true);
        // A stored height that matches no size leaves `current` empty, so nothing is checked.
        action->setChecked(current == size);
        // Turning a checked size off does nothing: the three are one choice.
        QObject::connect(action, &QAction::triggered, &menu, [&store, size](bool checked) {
            if (checked) store.set(heightKey, storedHeight(size));
        });
    }
}

}  // namespace velmorant::InputTileSizes
