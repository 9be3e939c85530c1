#pragma once
// The Recording page: the recording setup, each input's own recording for replay angles, the
// recording buffer and the recording engine's segments and memory budget. The buffer must cover
// the program delay plus two minutes: a typed buffer is raised to that (and, while recording,
// never lowered), and while the delay is on the page warns when the stored one falls short.
// That rule, the texts and the codec labels are RecordingSettingsRules.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "capture/RecordingCodec.h"
#include "ui/kit/SlowValueProbe.h"
#include "ui/settingsviews/model/RecordingSettingsRules.h"

class QCheckBox;
class QLabel;

namespace velmorant {

class AppState;
class CautionText;
class FooterText;
class IntNumberRow;
class NumberRow;
class SettingsGroup;
template <class T>
class SettingsPicker;

class RecordingSetupSection;

class RecordingSettings : public QWidget {
public:
    explicit RecordingSettings(AppState& state, QWidget* parent = nullptr);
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

    AppState& state_;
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
