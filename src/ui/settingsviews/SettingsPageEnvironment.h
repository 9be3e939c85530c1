#pragma once
// What the settings pages reach outside the model: the file panel, the capture-card driver, a
// timer and the test source's provider. The standard environment uses Qt's file dialog, the
// DeckLink loader, QTimer and the model's test provider; tests put fakes in its place.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace velmorant {

class AppState;
struct CaptureFormat;

struct DeckLinkDriverInfo {
    bool installed = false;
    /// The installed driver's API version; empty when it cannot be read.
    std::string apiVersion;
};

struct SettingsPageEnvironment {
    /// Asks for a movie file; none when the operator cancels.
    std::function<std::optional<std::filesystem::path>(QWidget* parent)> chooseMovie;
    std::function<DeckLinkDriverInfo()> deckLinkDriver;
    /// Runs `action` on the main thread after `milliseconds`.
    std::function<void(int milliseconds, std::function<void()> action)> after;
    /// Gives the test source its sample file (none drops the file device).
    std::function<void(const std::optional<std::filesystem::path>& file, const CaptureFormat& format)> setSampleFile;

    /// Fills every member left empty with the standard one over `state`.
    static SettingsPageEnvironment completed(SettingsPageEnvironment environment, AppState& state);
};

}  // namespace velmorant
