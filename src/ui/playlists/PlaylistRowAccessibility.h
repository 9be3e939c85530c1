#pragma once
// The playlist's item list to assistive technology: a list whose children are its rows, each one
// element (its spoken label, its tallies as its value, what it does as its description, selected
// or not) with the row's actions: the press shows it in Preview, "Move Up" and "Move Down" move
// it one place, "Item Options" opens its sheet. Rows are painted, not widgets, so these elements
// stand in for them.
class QAccessibleInterface;
class QObject;
class QString;

namespace velmorant::PlaylistRowAccessibility {

/// Makes the item lists answer with these elements (once per process; later calls do nothing).
void install();

/// The factory `install` adds: an interface for a `PlaylistItemsView`, none for anything else.
QAccessibleInterface* interfaceFor(const QString& className, QObject* object);

}  // namespace velmorant::PlaylistRowAccessibility
