#include "ui/frame/ToolbarStyle.h"

#include <QKeySequence>

namespace velmorant {

QColor toolbarInkColor(ToolbarInk ink, ColorScheme scheme) {
    switch (ink) {
        case ToolbarInk::primary: return Theme::primary(scheme);
        case ToolbarInk::secondary: return Theme::secondary(scheme);
        case ToolbarInk::caution: return Theme::inkColor(Theme::Role::caution, scheme);
        case ToolbarInk::destructive: return Theme::inkColor(Theme::Role::destructive, scheme);
        case ToolbarInk::onAir: return Theme::onAir();
    }
    return Theme::primary(scheme);
}

std::string shortcutText(std::string_view portable) {
    const QKeySequence sequence(QString::fromUtf8(portable.data(), qsizetype(portable.size())), QKeySequence::PortableText);
    return sequence.toString(QKeySequence::NativeText).toStdString();
}

ToolbarButtonStyle glassStyleBranch(bool prominent) {
    (void)Theme::forceMacOS15Chrome();
    return prominent ? ToolbarButtonStyle::borderedProminent : ToolbarButtonStyle::bordered;
}

}  // namespace velmorant
