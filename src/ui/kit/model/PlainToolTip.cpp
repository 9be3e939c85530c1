#include "ui/kit/model/PlainToolTip.h"

#include <QTextDocument>

namespace velmorant {

QString plainToolTip(const QString& text) {
    // Qt reads a tool tip as markup only when it looks like markup; anything else already shows
    // as it stands. Escaped markup keeps its runs of spaces.
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace velmorant
