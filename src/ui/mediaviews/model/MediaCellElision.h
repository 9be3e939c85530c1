#pragma once
// The cells' names and details cut to their room on one line.
#include <string>

#include <QFont>
#include <QString>

namespace velmorant::MediaCellPainting {

/// The name on one line within `width`, cut in the middle; the list's details cut at their end.
QString elidedName(const std::string& name, const QFont& font, double width);
QString elidedDetails(const std::string& details, const QFont& font, double width);

}  // namespace velmorant::MediaCellPainting
