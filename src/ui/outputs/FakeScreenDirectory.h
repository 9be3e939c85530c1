#pragma once
// Displays that a test plugs in and pulls out. Windows are shown at the display's geometry;
// every change is announced at once, as one notice.
#include "ui/outputs/model/ScreenDirectory.h"

namespace velmorant {

class FakeScreenDirectory : public ScreenDirectory {
public:
    explicit FakeScreenDirectory(std::vector<DisplayInfo> displays = {}) : displays_(std::move(displays)) {}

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
