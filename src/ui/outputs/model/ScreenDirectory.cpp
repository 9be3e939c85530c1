/*
 * Answers lookups by asking `displays()` on each call instead of keeping a copy, and derives one
 * display's identifier and name from its screen's details.
 */
#include "ui/outputs/model/ScreenDirectory.h"

namespace velmorant {

std::optional<DisplayInfo> ScreenDirectory::display(const std::string& id) const {
    for (auto& candidate : displays())
        if (candidate.id == id) return candidate;
    return std::nullopt;
}

DisplayNames ScreenDirectory::displayNames() const {
    DisplayNames names;
    for (auto& display : displays()) names.emplace_back(display.id, display.name);
    return names;
}

DisplayInfo ScreenDirectory::describe(const QString& connector, const QString& manufacturer, const QString& model,
                                      const QRect& geometry, bool isPrimary) {
    const std::string port = connector.trimmed().toStdString();
    // The outer trim drops the joining space when one part is blank: connector "HDMI-1", no
    // manufacturer and model "X27" give the identifier "HDMI-1" and the name "X27".
    const std::string displayName =
        (manufacturer.trimmed() + QStringLiteral(" ") + model.trimmed()).trimmed().toStdString();
    DisplayInfo info;
    info.id = port.empty() ? displayName : port;
    info.name = displayName.empty() ? port : displayName;
    info.geometry = geometry;
    info.isPrimary = isPrimary;
    return info;
}

}  // namespace velmorant
