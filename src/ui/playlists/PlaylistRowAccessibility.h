#pragma once
// The playlist's item list to assistive technology: a list whose children are its rows, each one
// element (its spoken label, its tallies as its value, what it does as its description, selected
// or not) with the row's actions: the press shows it in Preview, "Move Up" and "Move Down" move
// it one place, "Item Options" opens its sheet. Rows are painted, not widgets, so these elements
// stand in for them.
class QAccessibleInterface;
class QObject;
class QString;
namespace velmorant {
class PlaylistItemsView;
}

namespace velmorant::PlaylistRowAccessibility {

/// Makes the item lists answer with these elements (the factory is added once per process), and
/// drops an interface another factory made for `view` while its base class was being built.
void install(PlaylistItemsView* view);

/// The factory `install` adds: an interface for a `PlaylistItemsView`, none for anything else.
QAccessibleInterface* interfaceFor(const QString& className, QObject* object);

}  // namespace velmorant::PlaylistRowAccessibility
