#pragma once
// Tool tips for words that come from outside (media and file names, devices, peers, the log): Qt
// draws a tool tip that looks like markup as markup, so such words are escaped to be shown as
// they stand.
#include <QString>

namespace velmorant {

/// `text` as a tool tip that shows exactly these characters.
QString plainToolTip(const QString& text);

}  // namespace velmorant
