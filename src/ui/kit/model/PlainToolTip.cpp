#include "ui/kit/model/PlainToolTip.h"

#include <QTextDocument>

namespace velmorant {

QString plainToolTip(const QString& text) {
    // Qt reads a tool tip as markup only when it looks like markup; anything else already shows
    // as it stands.
    if (!Qt::mightBeRichText(text)) return text;
    return "<qt>" + text.toHtmlEscaped() + "</qt>";
}

}  // namespace velmorant
