#pragma once
// A tool tip shown exactly as written, for names that come from outside (media files, assets).
#include <QString>

namespace velmorant {

/// A tool tip shown exactly as written: escaped and marked as rich text, so that Qt neither reads
/// markup in a name nor shows the escapes.
QString plainToolTip(const QString& text);

}  // namespace velmorant
