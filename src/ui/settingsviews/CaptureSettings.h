#pragma once
// The Input page: a summary of input 1 with the input picker's button, the switcher's look and
// lengths, YouTube support, the test source and the capture-card drivers. Every control writes
// its setting at once; the Preview toggle also restarts the input monitor, and the test-source
// controls hand the test provider its sample file. The rows' texts are CaptureSettingsRules.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "base/WholeModelFor.h"
#include "capture/CaptureDeviceManager.h"
#include "capture/CaptureFormat.h"
#include "program/SwitcherTransitionKind.h"
#include "settings/SettingsEnums.h"
#include "ui/settingsviews/SettingsPageEnvironment.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace velmorant {

class AppSettings;
class ElidingLabel;
class MockCaptureProvider;
class OperatorActions;
class SwitcherQueries;
class YouTubeSupportSection;
struct RecordingState;
struct SwitchingState;
struct WindowState;
struct YouTubeSupportStatus;
template <class T>
class ModelProperty;
template <class T>
class SettingsPicker;

/// What the Input page reads and drives: the actions, the input picker's flag, the engine and
/// switcher states it follows, the input count, the settings, YouTube support, and the device
/// manager and test provider (fields of the model that may be absent, read at each use).
struct CaptureSettingsSources {
    OperatorActions& actions;
    WindowState& windows;
    RecordingState& recording;
    SwitchingState& switching;
    const SwitcherQueries& switcher;
    AppSettings& settings;
    ModelProperty<YouTubeSupportStatus>& youTubeSupport;
    const std::unique_ptr<CaptureDeviceManager>& deviceManager;
    const std::shared_ptr<MockCaptureProvider>& mockProvider;

    template <class Model>
    static CaptureSettingsSources of(Model& model) {
        return {model, model, model, model, model, model.settings(), model.youTubeSupport, model.deviceManager,
                model.mockProvider};
    }
};

class CaptureSettings : public QWidget {
public:
    /// What this build expects of the DeckLink adapter (no vendor kit is compiled in).
    static std::string sdkText();

    /// The lengths each picker offers.
    static const std::vector<double>& transitionLengths();
    static const std::vector<double>& fadeToBlackLengths();
    static const std::vector<double>& overlayFadeLengths();

    /// The texts of the page's labelled rows.
    struct ViewState {
        QString device, connection, format, detection, inputs, sampleFile, blackmagic, sdk, aja;
        bool operator==(const ViewState&) const = default;
    };

    CaptureSettings(const CaptureSettingsSources& sources, SettingsPageEnvironment environment,
                    QWidget* parent = nullptr);
    /// The same over a model that is all of those parts (the application's).
    template <class Model>
        requires WholeModelFor<Model, CaptureSettingsSources>
    CaptureSettings(Model& model, SettingsPageEnvironment environment, QWidget* parent = nullptr)
        : CaptureSettings(CaptureSettingsSources::of(model), std::move(environment), parent) {}
    ~CaptureSettings() override;

    /// Stores the Preview choice and restarts the input monitor when the engines run (also when
    /// the value stays as it was).
    static void setInputsStartInPreview(AppSettings& settings, OperatorActions& actions, bool on);
    /// Runs the file panel; a chosen file becomes the test source's sample video.
    void chooseSampleFile();

    QPushButton* selectInputButton() const { return selectInput_; }
    QPushButton* chooseButton() const { return choose_; }
    QCheckBox* previewToggle() const { return preview_; }
    SettingsPicker<std::optional<CaptureFormat>>* outputFormatPicker() const { return outputFormat_; }
    SettingsPicker<SwitcherTransitionKind>* transitionPicker() const { return transition_; }
    SettingsPicker<double>* transitionLengthPicker() const { return transitionLength_; }
    SettingsPicker<double>* fadeToBlackPicker() const { return fadeToBlack_; }
    SettingsPicker<double>* overlayFadePicker() const { return overlayFade_; }
    SettingsPicker<MockSource>* sourcePicker() const { return source_; }
    SettingsPicker<CaptureFormat>* testFormatPicker() const { return testFormat_; }
    YouTubeSupportSection* youTube() const { return youTube_; }
    const ViewState& shown() const { return shown_; }
    /// How often the labelled rows were redrawn.
    int applied() const { return applied_; }

private:
    ViewState derive() const;
    void refresh();
    void sourceChanged(MockSource source);

    CaptureSettingsSources sources_;
    SettingsPageEnvironment environment_;
    DeckLinkDriverInfo driver_;
    QLabel *device_, *connection_, *format_, *detection_, *inputs_, *blackmagic_, *sdk_, *aja_;
    ElidingLabel* sampleFile_;
    QPushButton *selectInput_, *choose_;
    QCheckBox* preview_;
    SettingsPicker<std::optional<CaptureFormat>>* outputFormat_;
    SettingsPicker<SwitcherTransitionKind>* transition_;
    SettingsPicker<double>*transitionLength_, *fadeToBlack_, *overlayFade_;
    SettingsPicker<MockSource>* source_;
    SettingsPicker<CaptureFormat>* testFormat_;
    YouTubeSupportSection* youTube_;
    ViewState shown_;
    int applied_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
