#pragma once
// The pages of an input's audio settings: General (meters, channel, gain, delay, balance and
// buses), EQ, Compressor and Noise Gate. Every control writes through at once: a copy of the
// input's setting with the one field changed goes to the operator action `setSwitcherAudio`, and
// the page shows what comes back when its host hands it the input again (`setInput`).
// `AudioSettingsPage` shows one of the four for a page choice, so both the mixer's sheet and an
// input's own settings can embed them.
#include <array>
#include <functional>
#include <vector>

#include <QWidget>

#include "program/SwitcherState.h"
#include "ui/mixer/model/AudioSettingsRules.h"
#include "ui/mixer/model/InputMeterReadings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QStackedWidget;
class QTimer;

namespace velmorant {

class MixerMeterView;
class MixerSquareButton;
class OperatorActions;
class ToggleSwitch;
class VerticalSlider;

/// The common part of the pages: the edited input and the write-through.
class AudioSettingsPageBase : public QWidget {
public:
    AudioSettingsPageBase(OperatorActions& actions, QWidget* parent);
    /// Shows `input`'s values; a control the operator is holding keeps its place.
    void setInput(const SwitcherInputState& input);
    const SwitcherInputState& input() const { return input_; }

protected:
    /// Writes a copy of the input's setting after `change`.
    void write(const std::function<void(SwitcherAudioSetting&)>& change);
    virtual void show(const SwitcherInputState& input) = 0;

    OperatorActions& actions_;
    SwitcherInputState input_;
};

class GeneralPage : public AudioSettingsPageBase {
public:
    /// The meters show `readings.level` of the edited input.
    GeneralPage(OperatorActions& actions, InputMeterReadings readings, QWidget* parent = nullptr);

    MixerMeterView* preMeter() const { return pre_; }
    MixerMeterView* postMeter() const { return post_; }
    QComboBox* channel() const { return channel_; }
    QSlider* gainSlider() const { return gain_; }
    QLabel* gainText() const { return gainText_; }
    QSlider* delaySlider() const { return delay_; }
    QLineEdit* delayField() const { return delayField_; }
    QSlider* balanceSlider() const { return balance_; }
    QLabel* balanceText() const { return balanceText_; }
    MixerSquareButton* busButton(AudioBus bus) const { return buses_[size_t(bus)]; }
    /// Reads the delay field in the user's locale; a text that is no finite number writes nothing.
    void commitDelayText();

protected:
    void show(const SwitcherInputState& input) override;

private:
    QWidget* meterColumn(const QString& caption, bool pre, MixerMeterView*& meter);

    InputMeterReadings meters_;
    MixerMeterView* pre_ = nullptr;
    MixerMeterView* post_ = nullptr;
    QComboBox* channel_ = nullptr;
    QSlider* gain_ = nullptr;
    QLabel* gainText_ = nullptr;
    QSlider* delay_ = nullptr;
    QLineEdit* delayField_ = nullptr;
    QSlider* balance_ = nullptr;
    QLabel* balanceText_ = nullptr;
    std::array<MixerSquareButton*, 3> buses_{};
};

class EQPage : public AudioSettingsPageBase {
public:
    explicit EQPage(OperatorActions& actions, QWidget* parent = nullptr);

    ToggleSwitch* onSwitch() const { return on_; }
    QWidget* flatButton() const { return flat_; }
    QWidget* bandRow() const { return bandRow_; }
    VerticalSlider* band(size_t i) const { return sliders_[i]; }
    QLabel* bandText(size_t i) const { return texts_[i]; }
    QLabel* bandLabel(size_t i) const { return labels_[i]; }

protected:
    void show(const SwitcherInputState& input) override;

private:
    void writeBand(size_t band, double db);

    ToggleSwitch* on_ = nullptr;
    QWidget* flat_ = nullptr;
    QWidget* bandRow_ = nullptr;
    std::array<VerticalSlider*, 10> sliders_{};
    std::array<QLabel*, 10> texts_{};
    std::array<QLabel*, 10> labels_{};
};

class CompressorPage : public AudioSettingsPageBase {
public:
    /// The gain reduction line shows `readings.gainReduction` of the edited input.
    CompressorPage(OperatorActions& actions, InputMeterReadings readings, QWidget* parent = nullptr);

    QSlider* ratioSlider() const { return ratio_; }
    QLabel* ratioText() const { return ratioText_; }
    QSlider* thresholdSlider() const { return threshold_; }
    QLabel* thresholdText() const { return thresholdText_; }
    QLabel* gainReductionLine() const { return reduction_; }
    /// Reads the strip's gain reduction again (the page does it every 0.1 s while shown).
    void updateGainReduction();
    bool gainReductionRunning() const;

protected:
    void show(const SwitcherInputState& input) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    InputMeterReadings meters_;
    QSlider* ratio_ = nullptr;
    QLabel* ratioText_ = nullptr;
    QSlider* threshold_ = nullptr;
    QLabel* thresholdText_ = nullptr;
    QLabel* reduction_ = nullptr;
    QTimer* reductionTimer_ = nullptr;
};

class GatePage : public AudioSettingsPageBase {
public:
    explicit GatePage(OperatorActions& actions, QWidget* parent = nullptr);

    ToggleSwitch* onSwitch() const { return on_; }
    QWidget* thresholdRow() const { return row_; }
    QSlider* thresholdSlider() const { return threshold_; }
    QLabel* thresholdText() const { return thresholdText_; }

protected:
    void show(const SwitcherInputState& input) override;

private:
    ToggleSwitch* on_ = nullptr;
    QWidget* row_ = nullptr;
    QSlider* threshold_ = nullptr;
    QLabel* thresholdText_ = nullptr;
};

/// One of the four pages for the given input: edits go to `actions`, the meters read `meters`.
class AudioSettingsPage : public QWidget {
public:
    AudioSettingsPage(OperatorActions& actions, const InputMeterReadings& meters, QWidget* parent = nullptr);
    void setInput(const SwitcherInputState& input);
    void setPage(AudioInputSettingsPage page);
    AudioInputSettingsPage page() const { return page_; }

    GeneralPage* general() const { return general_; }
    EQPage* eq() const { return eq_; }
    CompressorPage* compressor() const { return compressor_; }
    GatePage* gate() const { return gate_; }

private:
    QStackedWidget* stack_ = nullptr;
    GeneralPage* general_ = nullptr;
    EQPage* eq_ = nullptr;
    CompressorPage* compressor_ = nullptr;
    GatePage* gate_ = nullptr;
    AudioInputSettingsPage page_ = AudioInputSettingsPage::general;
};

}  // namespace velmorant
