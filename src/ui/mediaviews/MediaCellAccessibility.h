#pragma once
// The media browser to assistive technology: the view is a list whose children are its cells,
// each cell an element of its own (the asset's spoken name, its tallies and hint, selected or
// not, a press that clicks it), and the cell's corner controls its own children: "Locate <name>"
// for a missing file and "Add to Playlist", each with its help and a press that runs it as a
// click on it does. Cells are painted, not widgets, so these elements stand in for them.
class QAccessibleInterface;
class QObject;
class QString;

namespace velmorant::MediaCellAccessibility {

/// Makes the browser's views answer with these elements (once per process; later calls do
/// nothing).
void install();

/// The factory `install` adds: an interface for a `MediaBrowserView`, none for anything else.
QAccessibleInterface* interfaceFor(const QString& className, QObject* object);

}  // namespace velmorant::MediaCellAccessibility
