#include "ui/kit/model/ShortcutText.h"

#include <map>

#include <QKeySequence>

namespace velmorant {

std::string shortcutText(std::string_view portable) {
    // Menus word their help texts on every rebuild: each key text is parsed once per thread.
    thread_local std::map<std::string, std::string, std::less<>> texts;
    if (const auto found = texts.find(portable); found != texts.end()) return found->second;
    const QKeySequence keys(QString::fromUtf8(portable.data(), qsizetype(portable.size())), QKeySequence::PortableText);
    return texts.emplace(std::string(portable), keys.toString(QKeySequence::NativeText).toStdString()).first->second;
}

}  // namespace velmorant
