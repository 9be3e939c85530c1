#pragma once
// Displays that a test plugs in and pulls out; every change is announced at once, as one notice.
// Placing a window here only checks that its display is connected and remembers it: the window
// is left alone (FakeScreenDirectory shows it).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/outputs/model/ScreenDirectory.h"

namespace velmorant {

class FakeDisplays : public ScreenDirectory {
public:
    explicit FakeDisplays(std::vector<DisplayInfo> displays = {}) : displays_(std::move(displays)) {}

    std::vector<DisplayInfo> displays() const override { return displays_; }
    bool placeFullScreen(QWidget& window, const DisplayInfo& display) override;
    [[nodiscard]] Connection connectChanged(std::function<void()> listener) override {
        return changed_.connect(std::move(listener));
    }

    /// Connects `display` at the end of the list (or first, when primary) and announces it.
    void plug(DisplayInfo display);
    /// Disconnects the display with `id` and announces it.
    void unplug(const std::string& id);
    /// Replaces the whole list and announces it.
    void set(std::vector<DisplayInfo> displays);

    /// The display `placeFullScreen` last used.
    std::optional<DisplayInfo> lastPlaced;

private:
    std::vector<DisplayInfo> displays_;
    Signal<> changed_;
};

}  // namespace velmorant
