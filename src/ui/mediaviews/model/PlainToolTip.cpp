/*
 * Escapes the text within a rich-text wrapper, so markup shows literally.
 */
#include "ui/mediaviews/model/PlainToolTip.h"

namespace velmorant {

QString plainToolTip(const QString& text) { return "<qt>" + text.toHtmlEscaped() + "</qt>"; }

}  // namespace velmorant
