/*
 * Returns text Qt might take for markup as an escaped, pre-wrapped paragraph, and other text
 * unchanged.
 */
#include "ui/alerts/model/PlainToolTip.h"

#include <QTextDocument>

namespace velmorant {

QString plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace velmorant
