/*
 * Parses shortcut text in Qt's portable form and returns it as the platform writes it.
 */
#include "ui/kit/ShortcutText.h"

#include <QKeySequence>

namespace velmorant {

std::string shortcutText(std::string_view portable) {
    const QKeySequence keys(QString::fromUtf8(portable.data(), qsizetype(portable.size())), QKeySequence::PortableText);
    return keys.toString(QKeySequence::NativeText).toStdString();
}

}  // namespace velmorant
