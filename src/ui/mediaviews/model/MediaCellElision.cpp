/*
 * Shortens a cell's name or details to a width measured with the given font; a negative width is
 * raised to zero before Qt gets it.
 */
#include "ui/mediaviews/model/MediaCellElision.h"

#include <algorithm>

#include <QFontMetricsF>

namespace velmorant {

QString MediaCellPainting::elidedName(const std::string& name, const QFont& font, double width) {
    return QFontMetricsF(font).elidedText(QString::fromStdString(name), Qt::ElideMiddle, std::max(0.0, width));
}

QString MediaCellPainting::elidedDetails(const std::string& details, const QFont& font, double width) {
    return QFontMetricsF(font).elidedText(QString::fromStdString(details), Qt::ElideRight, std::max(0.0, width));
}

}  // namespace velmorant
