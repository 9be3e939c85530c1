#pragma once
// The displays of this computer, as the full-screen windows see them: an identifier that is
// stored in the settings, a name for the operator, the geometry and which one is the primary
// display. The list always puts the primary display first. Changes (a display added, removed,
// rearranged or a new primary) reach the listeners as one callback per burst, on the main
// thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QRect>
#include <QString>

#include "base/Connection.h"
#include "ui/outputs/model/OutputDisplayName.h"

class QWidget;

namespace velmorant {

struct DisplayInfo {
    /// The display identifier: the connector ("HDMI-1"), else the display's name.
    std::string id;
    /// Manufacturer and model, else the connector.
    std::string name;
    QRect geometry;
    bool isPrimary = false;
    bool operator==(const DisplayInfo&) const = default;
};

class ScreenDirectory {
public:
    virtual ~ScreenDirectory() = default;
    /// The connected displays, the primary first.
    virtual std::vector<DisplayInfo> displays() const = 0;
    /// Puts `window` full screen on `display` and shows it. False when the display is gone.
    virtual bool placeFullScreen(QWidget& window, const DisplayInfo& display) = 0;
    /// Called after the displays changed.
    [[nodiscard]] virtual Connection connectChanged(std::function<void()> listener) = 0;

    /// The display with `id`, when connected.
    std::optional<DisplayInfo> display(const std::string& id) const;
    /// (identifier, name) of every display, primary first: the choices of the settings.
    DisplayNames displayNames() const;

    /// The display of one screen: id = the connector name, else the display's name; name =
    /// manufacturer and model, else the connector.
    static DisplayInfo describe(const QString& connector, const QString& manufacturer, const QString& model,
                                const QRect& geometry, bool isPrimary);
};

}  // namespace velmorant
