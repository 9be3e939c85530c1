#pragma once
// What the settings pages reach outside the model: the file and folder panels, the capture-card
// driver and the modes of its playout devices, the displays, the file manager, a timer and the test source's
// provider. The standard environment uses Qt's dialogs, the DeckLink loader, Qt's screens, the
// desktop's file manager, QTimer and the model's test provider; tests put fakes in its place.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/outputs/HardwareOutputMode.h"
#include "devices/outputs/HardwareOutputSettings.h"
#include "ui/settingsviews/model/DeckLinkDriverInfo.h"

class QWidget;

namespace velmorant {

class MockCaptureProvider;
class ScreenDirectory;
struct CaptureFormat;

struct SettingsPageEnvironment {
    /// Asks for a movie file; none when the operator cancels.
    std::function<std::optional<std::filesystem::path>(QWidget* parent)> chooseMovie;
    std::function<DeckLinkDriverInfo()> deckLinkDriver;
    /// Runs `action` on the main thread after `milliseconds`.
    std::function<void(int milliseconds, std::function<void()> action)> after;
    /// Gives the test source its sample file (none drops the file device).
    std::function<void(const std::optional<std::filesystem::path>& file, const CaptureFormat& format)> setSampleFile;
    /// The modes a playout device plays on a connector (empty for an unknown device). Called
    /// off the main thread.
    std::function<std::vector<HardwareOutputMode>(const std::string& deviceID, HardwareOutputConnection connection)>
        outputModes;
    /// This computer's displays, as the Output Window finds them.
    std::shared_ptr<ScreenDirectory> screens;
    /// Asks for a folder, opening in `startingAt`; none when the operator cancels.
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path& startingAt, QWidget* parent)>
        chooseFolder;
    /// Shows a folder in the file manager.
    std::function<void(const std::filesystem::path& folder)> openFolder;

    /// Fills every member left empty with the standard one; the test source's reads the model's
    /// `mockProvider` (which outlives the environment) at each call.
    static SettingsPageEnvironment completed(SettingsPageEnvironment environment,
                                             const std::shared_ptr<MockCaptureProvider>& mockProvider);
    /// Fills every member left empty but the test source's, which needs the model.
    static SettingsPageEnvironment completed(SettingsPageEnvironment environment);
};

}  // namespace velmorant
