#pragma once
// The "Input Tile Size" menu over the stored height of the inputs bar.
class QMenu;

namespace velmorant {

class DefaultsStore;

namespace InputTileSizes {

/// Fills `menu` with the three sizes, the one matching the stored height checked; choosing an
/// unchecked one writes its height to the store.
void fillMenu(QMenu& menu, DefaultsStore& store);

}  // namespace InputTileSizes
}  // namespace velmorant
