#pragma once
// The Recording page: the recording setup, each input's own recording for replay angles, the
// recording buffer and the recording engine's segments and memory budget. The buffer must cover
// the program delay plus two minutes: a typed buffer is raised to that (and, while recording,
// never lowered), and while the delay is on the page warns when the stored one falls short.
// That rule, the texts and the codec labels are RecordingSettingsRules.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "base/WholeModelFor.h"
#include "capture/RecordingCodec.h"
#include "ui/delay/model/DelayModelWatch.h"
#include "ui/kit/SlowValueProbe.h"
#include "ui/recordingsetup/RecordingSetupSection.h"
#include "ui/settingsviews/model/RecordingSettingsRules.h"

class QCheckBox;
class QLabel;

namespace velmorant {

class AppSettings;
class CautionText;
class DelayQueries;
class FooterText;
class IntNumberRow;
class NumberRow;
class OperatorActions;
class ProgramStatusQueries;
class SettingsGroup;
template <class T>
class SettingsPicker;
struct RecordingState;

/// What the page reads and asks: the model's buffer operation, the running delay, the disk a
/// delay takes, the recording and its estimate, the settings, the delay model's changes, and the
/// maker of the recording setup at its top (which reads the model itself).
struct RecordingSettingsSources {
    OperatorActions& actions;
    const ProgramStatusQueries& status;
    const DelayQueries& delay;
    RecordingState& recording;
    AppSettings& settings;
    DelayModelWatch watch;
    std::function<RecordingSetupSection*()> makeSetup;

    template <class Model>
    static RecordingSettingsSources of(Model& model) {
        return {model, model, model, model, model.settings(), delayModelWatch(model), [&model] {
                    return new RecordingSetupSection(model, QStringLiteral("Recording"), std::nullopt);
                }};
    }
};

class RecordingSettings : public QWidget {
public:
    explicit RecordingSettings(const RecordingSettingsSources& sources, QWidget* parent = nullptr);
    /// The same over a model that is all of those parts (the application's).
    template <class Model>
        requires WholeModelFor<Model, RecordingSettingsSources>
    explicit RecordingSettings(Model& model, QWidget* parent = nullptr)
        : RecordingSettings(RecordingSettingsSources::of(model), parent) {}
    ~RecordingSettings() override;

    RecordingSetupSection* setupSection() const { return setup_; }
    NumberRow* bufferRow() const { return buffer_; }
    IntNumberRow* ramBudgetRow() const { return ramBudget_; }
    SettingsPicker<RecordingCodec>* codecPicker() const { return codec_; }
    SettingsPicker<double>* segmentPicker() const { return segment_; }
    QCheckBox* recordInputsToggle() const { return recordInputs_; }
    QCheckBox* replayProgramToggle() const { return replayProgram_; }
    CautionText* shortageCaution() const { return shortage_; }
    CautionText* shortBufferCaution() const { return shortBuffer_; }
    FooterText* bufferFooter() const;
    /// How often the page changed its widgets (what a model change that shows nothing must not add to).
    int applied() const { return applied_; }

private:
    void update();
    void apply(const RecordingSettingsRules::ViewState& view);
    double coveredDelay() const;

    RecordingSettingsSources sources_;
    RecordingSetupSection* setup_;
    QCheckBox *recordInputs_, *replayProgram_;
    SettingsPicker<RecordingCodec>* codec_;
    SettingsGroup* bufferGroup_;
    NumberRow* buffer_;
    CautionText *shortage_, *shortBuffer_;
    SettingsPicker<double>* segment_;
    IntNumberRow* ramBudget_;

    std::optional<double> footageDelay_;
    std::optional<std::string> shortageWarning_;
    SlowValueProbe<std::optional<double>> footageProbe_;
    SlowValueProbe<std::optional<std::string>> shortageProbe_;
    // The buffer and capture as last drawn: the buffer rule reads these, not the model at commit.
    double drawnBuffer_ = 0;
    bool drawnCaptureActive_ = false;
    std::vector<QString> codecLabels_;
    std::optional<RecordingSettingsRules::ViewState> shown_;
    int applied_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
