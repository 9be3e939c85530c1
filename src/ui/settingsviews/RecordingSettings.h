#pragma once
// The Recording page: the recording setup, each input's own recording for replay angles, the
// recording buffer and the recording engine's segments and memory budget. The buffer must cover
// the program delay plus two minutes: a typed buffer is raised to that (and, while recording,
// never lowered), and while the delay is on the page warns when the stored one falls short.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "capture/RecordingCodec.h"
#include "ui/kit/SlowValueProbe.h"

class QCheckBox;
class QLabel;

namespace velmorant {

class AppState;
class CautionText;
class FooterText;
class IntNumberRow;
class NumberRow;
class SettingsGroup;
struct CaptureFormat;
template <class T>
class SettingsPicker;

class RecordingSetupSection;

class RecordingSettings : public QWidget {
public:
    /// The memory ring budget stored, in MB: the engine shifts it into bytes, so it stays
    /// within 0…1,048,576 (1 TB).
    static constexpr int64_t ramBudgetLimitMB = 1 << 20;
    static int64_t clampedRamBudget(int64_t megabytes);

    /// What the buffer rule reads: the delay setting and the running delay at the commit, and the
    /// buffer and capture as the page last drew them.
    struct BufferInputs {
        double programDelaySeconds = 30;
        /// None when no delay runs.
        std::optional<double> runningDelaySeconds;
        bool captureActive = false;
        double buffer = 1800;
    };
    /// The shortest buffer the delay allows: the delay (or the longer running one) rounded up
    /// to a whole second, plus two minutes; two minutes when there is no delay.
    static double minimumBuffer(double programDelaySeconds, std::optional<double> runningDelaySeconds);
    /// The buffer stored for a typed `seconds`.
    static double storedBuffer(const BufferInputs& in, double seconds);

    struct Inputs {
        double buffer = 1800;
        bool captureActive = false;
        bool delayOn = false;
        /// The delay the footage must cover, whole seconds.
        double coveredDelay = 30;
        std::optional<std::string> shortageWarning;
        bool recordInputs = true;
    };
    struct ViewState {
        QString bufferHelp;
        /// Empty: the line is hidden.
        QString shortage, shortBuffer;
        QString bufferFooter;
        bool codecEnabled = true;
        bool operator==(const ViewState&) const = default;
    };
    static ViewState derive(const Inputs& in);
    /// "ProRes 422 HQ — 59.8 GB per hour", … for each codec in order, for `format`.
    static std::vector<QString> codecLabels(const CaptureFormat& format);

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
    void apply(const ViewState& view);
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
    std::optional<ViewState> shown_;
    int applied_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
