/*
 * Builds the widgets for one input's audio settings and keeps them in step with the stored
 * setting. An operator's edit is rounded, then passed to `write`, which changes the page's own
 * copy in `input_`, sends the whole setting to `OperatorActions` and redraws through the page's
 * `show`. A host's `setInput` ends in the same `show`. Redrawing must not count as an edit:
 * sliders are moved with their signals blocked, and the combo box and switches are connected to
 * signals that Qt emits for user actions alone. Every page holds its own `input_`, so an edit on
 * one page reaches the others through the host's next `setInput`.
 */
#include "ui/mixer/AudioSettingsPages.h"

#include <cmath>
#include <limits>
#include <utility>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "control/OperatorActions.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/ToggleSwitch.h"
#include "ui/kit/WidgetOpacity.h"
#include "ui/mixer/MixerControls.h"
#include "ui/mixer/MixerMeterView.h"
#include "ui/mixer/VerticalSlider.h"

namespace velmorant {

namespace {

// Negative infinity lies below every finite level, so no gain or threshold from these sliders can
// reach it.
constexpr double noFloor = -std::numeric_limits<double>::infinity();

// QSlider counts in whole steps: each slider keeps its value times a scale fine enough that the
// stored rounding, not the slider, decides what is written.
constexpr double gainScale = 100;
// One step per millisecond: the 0 to 1000 ms range is used as it stands.
constexpr double delayScale = 1;
// Balance runs from -1 to 1, so the slider runs from -1000 to 1000 and 0.25 sits at 250.
constexpr double balanceScale = 1000;
// A ratio of 4:1 sits at 400 on a slider that runs from 100 to 2000.
constexpr double ratioScale = 100;
// Shared by the compressor and gate thresholds: -45.5 dB sits at -455.
constexpr double thresholdScale = 10;

// Connect `valueChanged` after this returns. A new QSlider stands at 0, and a range that excludes
// 0 moves it: the ratio slider jumps to 100 here, which would count as an edit if the handler were
// already attached.
QSlider* scaledSlider(double lower, double upper, double scale, QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    // Rounds rather than truncates, so a product that lands a hair under a whole number still
    // gives the intended end step.
    slider->setRange(int(std::lround(lower * scale)), int(std::lround(upper * scale)));
    return slider;
}

// The scale is a double, so this is no integer division: position 1250 at a scale of 100 gives
// 12.5.
double sliderValue(const QSlider* slider, double scale) { return slider->value() / scale; }

/// Moves the slider to `value` without it writing back; a slider the operator holds stays put.
void place(QSlider* slider, double value, double scale) {
    // During a drag each step runs `write` and then `show`, which comes back here. Returning early
    // keeps the rounded value from tugging the handle away from the pointer.
    if (slider->isSliderDown()) return;
    // Without the blocker, `setValue` would emit `valueChanged`, and showing a value from the host
    // would send it straight back as an edit. The slider still repaints, since that does not
    // depend on its signals.
    const QSignalBlocker quiet(slider);
    // QSlider clamps to its range, so a stored value outside it shows at the nearest end and, with
    // signals blocked, stays stored as it was.
    slider->setValue(int(std::lround(value * scale)));
}

// The gain reduction timer calls this ten times a second, so text that has not changed is left
// alone.
void setText(QLabel* label, const std::string& text) {
    const QString shown = QString::fromStdString(text);
    if (label->text() != shown) label->setText(shown);
}

// The fixed width keeps the slider beside it from changing length as the number gains or loses
// digits.
QLabel* valueText(int width, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(Fonts::text(12));
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel* note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Fonts::caption());
    label->setWordWrap(true);
    useSecondaryText(label);
    return label;
}

/// The user's locale, without group separators (a delay reads "1000", not "1,000").
QLocale numberLocale() {
    // A default-constructed QLocale is the application's default locale. The option set below
    // affects how numbers are written out.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// Adding an item to the layout makes `box` its parent, whatever parent it was created with, so the
// items live and die with the row.
QWidget* row(QWidget* parent, std::initializer_list<QWidget*> items) {
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* item : items) layout->addWidget(item);
    return box;
}

/// "EQ on" and the like: the kit's switch with its title beside it, the title naming the switch.
QWidget* titledSwitch(const QString& title, ToggleSwitch*& toggle, QWidget* parent) {
    // `toggle` is the caller's own pointer, filled in here, so the caller can connect to the
    // switch as soon as this returns.
    toggle = new ToggleSwitch(parent);
    toggle->setCheckable(true);
    toggle->setAccessibleName(title);
    auto* label = new QLabel(title, parent);
    label->setBuddy(toggle);
    auto* box = row(parent, {toggle, label});
    // The cast holds because `row` always gives its box a QHBoxLayout. The stretch keeps the
    // switch and its title together at the left.
    static_cast<QHBoxLayout*>(box->layout())->addStretch();
    return box;
}

}  // namespace

// ---- AudioSettingsPageBase

AudioSettingsPageBase::AudioSettingsPageBase(OperatorActions& actions, QWidget* parent)
    : QWidget(parent), actions_(actions) {}

// `input_` is stored before `show` runs because the meter and EQ band callbacks read `input_`, not
// the argument. The pages' constructors do not call `show`, so value texts stay blank until the
// first call here. The one-argument `show` also hides `QWidget::show()`: to make a page visible,
// use `setVisible(true)` or a QWidget pointer.
void AudioSettingsPageBase::setInput(const SwitcherInputState& input) {
    input_ = input;
    show(input_);
}

// `change` runs before this returns, so callers' lambdas may capture locals by reference. It
// should touch just its own field: the whole setting is sent, and the other fields go out as this
// page last knew them.
void AudioSettingsPageBase::write(const std::function<void(SwitcherAudioSetting&)>& change) {
    SwitcherAudioSetting audio = input_.audio;
    change(audio);
    // The model hands the new setting back through `switcher`; until the host passes it on, the
    // page edits from what it wrote.
    input_.audio = audio;
    // This comes after `input_` is updated. If the call leads to `setInput` before it returns, the
    // host's answer is then kept and shown below, not overwritten by the local copy.
    actions_.setSwitcherAudio(input_.id, audio);
    // Redraws even when the host has not answered yet, so the value text shows the rounded value
    // at once.
    show(input_);
}

// ---- GeneralPage

GeneralPage::GeneralPage(OperatorActions& actions, InputMeterReadings readings, QWidget* parent)
    : AudioSettingsPageBase(actions, parent), meters_(std::move(readings)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto* meters = new QWidget(this);
    auto* meterRow = new QHBoxLayout(meters);
    meterRow->setContentsMargins(0, 0, 0, 0);
    meterRow->setSpacing(10);
    meterRow->addWidget(meterColumn("Pre", true, pre_));
    meterRow->addWidget(meterColumn("Post", false, post_));
    layout->addWidget(meters, 0, Qt::AlignTop);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow("Format", new QLabel("48 kHz stereo in the mix", this));

    channel_ = new QComboBox(this);
    // The order of these items must match `allAudioChannelModes`, because the handler below and
    // `show` use the combo index as an index into that array.
    for (const char* item : {"Stereo (1 and 2)", "Channel 1 (mono)", "Channel 2 (mono)"}) channel_->addItem(item);
    // `activated` is emitted when the user picks an item, not by `setCurrentIndex`, so `show` can
    // select a mode without causing a write.
    connect(channel_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= int(allAudioChannelModes.size())) return;
        write([&](SwitcherAudioSetting& audio) { audio.channel = allAudioChannelModes[size_t(index)]; });
    });
    form->addRow("Channel", channel_);

    gain_ = scaledSlider(0, 24, gainScale, this);
    gain_->setToolTip("Amplification before the fader, after the compressor: for a quiet microphone.");
    gainText_ = valueText(52, this);
    // Covers dragging, keys and the wheel alike. Position 1250 is read as 12.5 dB, rounded by
    // `trim` and written.
    connect(gain_, &QSlider::valueChanged, this, [this] {
        const double db = AudioSettingsRounding::trim(sliderValue(gain_, gainScale));
        write([&](SwitcherAudioSetting& audio) { audio.trimDB = db; });
    });
    form->addRow("Gain", row(this, {gain_, gainText_}));

    delay_ = scaledSlider(0, 1000, delayScale, this);
    delay_->setToolTip("Holds this input's sound back, for a camera or feed whose sound runs ahead of its picture.");
    delayField_ = new QLineEdit(this);
    delayField_->setFixedWidth(52);
    delayField_->setAlignment(Qt::AlignRight);
    delayField_->setAccessibleName("ms");
    connect(delay_, &QSlider::valueChanged, this, [this] {
        const auto ms = AudioSettingsRounding::delay(sliderValue(delay_, delayScale));
        // `delay` may return no value, and then nothing is written.
        if (ms) write([&](SwitcherAudioSetting& audio) { audio.delayMs = *ms; });
    });
    // Emitted on Return and when the field loses focus, so typed text takes effect without a
    // separate button.
    connect(delayField_, &QLineEdit::editingFinished, this, [this] { commitDelayText(); });
    form->addRow("Delay", row(this, {delay_, delayField_, new QLabel("ms", this)}));

    balance_ = scaledSlider(-1, 1, balanceScale, this);
    balanceText_ = valueText(52, this);
    connect(balance_, &QSlider::valueChanged, this, [this] {
        const double balance = AudioSettingsRounding::balance(sliderValue(balance_, balanceScale));
        write([&](SwitcherAudioSetting& audio) { audio.balance = balance; });
    });
    form->addRow("Balance", row(this, {balance_, balanceText_}));

    auto* busRow = new QWidget(this);
    auto* busLayout = new QHBoxLayout(busRow);
    busLayout->setContentsMargins(0, 0, 0, 0);
    busLayout->setSpacing(4);
    for (const AudioBus bus : allAudioBuses) {
        // `bus` is captured by value, since the click handler runs long after the loop variable is
        // gone.
        auto* button = new MixerSquareButton({AudioSettingsTexts::busLabel(bus), {}}, Theme::program(), "",
                                             AudioSettingsTexts::busHelp(bus), [this, bus] {
                                                 write([&](SwitcherAudioSetting& audio) {
                                                     audio.buses = toggledBus(audio.buses, bus);
                                                 });
                                             },
                                             busRow);
        // Indexed by the enumerator's value, so the values in `allAudioBuses` must stay within the
        // three slots of `buses_`.
        buses_[size_t(bus)] = button;
        busLayout->addWidget(button);
    }
    busLayout->addStretch();
    form->addRow("Buses", busRow);
    layout->addLayout(form, 1);
}

// Fills the caller's `meter` pointer. The level callback looks up `input_.id` each time it is
// called, so the meter follows a new input without being rebuilt.
QWidget* GeneralPage::meterColumn(const QString& caption, bool pre, MixerMeterView*& meter) {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* title = new QLabel(caption, column);
    title->setFont(Fonts::caption(QFont::DemiBold));
    layout->addWidget(title, 0, Qt::AlignHCenter);
    meter = new MixerMeterView(
        [this, pre] { return meters_.level(input_.id, pre); }, true,
        (caption + " level").toStdString(), column);
    meter->setFixedSize(22, 240);
    layout->addWidget(meter, 0, Qt::AlignHCenter);
    column->setToolTip(pre ? "Pre: the sound as it arrives, before delay, effects, gain and fader."
                           : "Post: after the delay, effects, gain, balance and fader.");
    return column;
}

// Parses, rounds, writes, then rewrites the field. With 40 ms stored, typing "abc" fails to parse,
// `ms` stays empty, nothing is written and the field returns to "40".
void GeneralPage::commitDelayText() {
    bool ok = false;
    const double typed = QLocale().toDouble(delayField_->text().trimmed(), &ok);
    const auto ms = ok ? AudioSettingsRounding::delay(typed) : std::nullopt;
    // The `show` inside `write` skips the field while it has focus, as it does after Return, so
    // the field has to be set separately below.
    if (ms) write([&](SwitcherAudioSetting& audio) { audio.delayMs = *ms; });
    // What is stored replaces the typed text, a refused one included.
    delayField_->setText(numberLocale().toString(input_.audio.delayMs, 'f', 0));
}

void GeneralPage::show(const SwitcherInputState& input) {
    const SwitcherAudioSetting& audio = input.audio;
    // Finds the combo index by searching the array. A channel that is not in it leaves the
    // selection as it was.
    for (size_t i = 0; i < allAudioChannelModes.size(); ++i)
        if (allAudioChannelModes[i] == audio.channel && channel_->currentIndex() != int(i)) channel_->setCurrentIndex(int(i));
    channel_->setToolTip(QString::fromStdString(AudioSettingsTexts::channelHelp(audio.channel)));
    place(gain_, audio.trimDB, gainScale);
    setText(gainText_, SwitcherAudioSetting::dbLabel(audio.trimDB, noFloor));
    place(delay_, audio.delayMs, delayScale);
    const QString delayText = numberLocale().toString(audio.delayMs, 'f', 0);
    // Text being typed is not replaced when the host passes the input on in the middle of an edit.
    if (!delayField_->hasFocus() && delayField_->text() != delayText) delayField_->setText(delayText);
    place(balance_, audio.balance, balanceScale);
    setText(balanceText_, audio.balanceLabel());
    for (const AudioBus bus : allAudioBuses) {
        MixerSquareButton* button = buses_[size_t(bus)];
        // The button takes its state from the stored set of buses, not from the click, so it
        // cannot drift from what was written.
        button->setOn(audio.buses.count(bus) > 0);
        button->setAccessibleName(QString::fromStdString(AudioSettingsTexts::busAccessibilityLabel(input.name, bus)));
    }
}

// ---- EQPage

EQPage::EQPage(OperatorActions& actions, QWidget* parent) : AudioSettingsPageBase(actions, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* top = new QHBoxLayout;
    top->addWidget(titledSwitch("EQ on", on_, this));
    // `clicked` carries the new state and is not emitted by `setChecked`, so `show` can set the
    // switch without writing. `toggled` would fire for both.
    connect(on_, &QAbstractButton::clicked, this, [this](bool checked) {
        write([&](SwitcherAudioSetting& audio) { audio.eq.isOn = checked; });
    });
    top->addStretch();
    auto* flat = new QPushButton("Flat", this);
    flat->setToolTip("Every band back to 0 dB.");
    connect(flat, &QPushButton::clicked, this, [this] {
        // `assign` also sets the length, so the list ends up with one entry per frequency whatever
        // its size was before.
        write([](SwitcherAudioSetting& audio) { audio.eq.bandsDB.assign(AudioEQ::frequencies.size(), 0.0); });
    });
    flat_ = flat;
    top->addWidget(flat);
    layout->addLayout(top);

    // The bands have a container of their own so that `show` can disable and dim them together,
    // while the switch and the Flat button outside it stay usable with the EQ off.
    bandRow_ = new QWidget(this);
    auto* bands = new QHBoxLayout(bandRow_);
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(0);
    for (size_t i = 0; i < sliders_.size(); ++i) {
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        texts_[i] = new QLabel(bandRow_);
        texts_[i]->setFont(Fonts::text(9));
        useSecondaryText(texts_[i]);
        column->addWidget(texts_[i], 0, Qt::AlignHCenter);
        // The slider keeps no link to a particular setting: it reads its band from `input_`
        // through the first callback, with 0 dB for a band the list lacks, and reports changes
        // through the second.
        sliders_[i] = new VerticalSlider(
            [this, i] { return i < input_.audio.eq.bandsDB.size() ? input_.audio.eq.bandsDB[i] : 0.0; },
            [this, i](double db) { writeBand(i, db); }, {AudioEQ::minBandDB, AudioEQ::maxBandDB},
            AudioSettingsTexts::bandName(i), bandRow_);
        sliders_[i]->setFixedSize(22, 180);
        column->addWidget(sliders_[i], 0, Qt::AlignHCenter);
        labels_[i] = new QLabel(QString::fromStdString(AudioSettingsTexts::bandLabel(i)), bandRow_);
        labels_[i]->setFont(Fonts::caption());
        column->addWidget(labels_[i], 0, Qt::AlignHCenter);
        bands->addLayout(column, 1);
    }
    layout->addWidget(bandRow_, 0, Qt::AlignBottom);
    layout->addWidget(note("Ten bands an octave apart, ±12 dB each. Double-click a band for 0 dB.", this));
    layout->addStretch();
}

// Rounds first, so the stored value, the text and the slider agree. The size check keeps a short
// list from being written past its end.
void EQPage::writeBand(size_t band, double db) {
    const double rounded = AudioSettingsRounding::eqBand(db);
    write([&](SwitcherAudioSetting& audio) {
        if (band < audio.eq.bandsDB.size()) audio.eq.bandsDB[band] = rounded;
    });
}

void EQPage::show(const SwitcherInputState& input) {
    const AudioEQ& eq = input.audio.eq;
    if (on_->isChecked() != eq.isOn) on_->setChecked(eq.isOn);
    bandRow_->setEnabled(eq.isOn);
    setWidgetOpacity(*bandRow_, eq.isOn ? 1.0 : 0.5);
    for (size_t i = 0; i < sliders_.size(); ++i) {
        setText(texts_[i], AudioSettingsTexts::bandText(i < eq.bandsDB.size() ? eq.bandsDB[i] : 0.0));
        // The slider gets no value here; its callback reads `input_`, which both callers of `show`
        // have already updated.
        sliders_[i]->refresh();
    }
}

// ---- CompressorPage

CompressorPage::CompressorPage(OperatorActions& actions, InputMeterReadings readings, QWidget* parent)
    : AudioSettingsPageBase(actions, parent), meters_(std::move(readings)) {
    setMaximumWidth(520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto* form = new QFormLayout;
    // Building this slider moves it from 0 to 100, the 1:1 end, before the handler below is
    // connected.
    ratio_ = scaledSlider(1, 20, ratioScale, this);
    ratioText_ = valueText(72, this);
    connect(ratio_, &QSlider::valueChanged, this, [this] {
        const double ratio = AudioSettingsRounding::ratio(sliderValue(ratio_, ratioScale));
        write([&](SwitcherAudioSetting& audio) { audio.compressor.ratio = ratio; });
    });
    form->addRow("Ratio", row(this, {ratio_, ratioText_}));
    threshold_ = scaledSlider(-60, 0, thresholdScale, this);
    thresholdText_ = valueText(72, this);
    connect(threshold_, &QSlider::valueChanged, this, [this] {
        const double db = AudioSettingsRounding::threshold(sliderValue(threshold_, thresholdScale));
        write([&](SwitcherAudioSetting& audio) { audio.compressor.thresholdDB = db; });
    });
    form->addRow("Threshold", row(this, {threshold_, thresholdText_}));
    layout->addLayout(form);

    reduction_ = new QLabel(this);
    reduction_->setFont(Fonts::callout());
    useSecondaryText(reduction_);
    layout->addWidget(reduction_);
    layout->addWidget(note("Sound above the threshold is turned down by the ratio: at 4:1, 8 dB over comes out 2 dB "
                           "over. A ratio of 1:1 is off. Gain (General) comes after it, to bring the level back up.",
                           this));
    layout->addStretch();

    // The only part of the sheet that redraws by itself, at most ten times a second.
    reductionTimer_ = new QTimer(this);
    // The timer is set up but not started here; `showEvent` starts it and `hideEvent` stops it.
    reductionTimer_->setInterval(100);
    connect(reductionTimer_, &QTimer::timeout, this, [this] { updateGainReduction(); });
}

// Combines the ratio from `input_` with a fresh meter reading. `show` calls it too, so a changed
// ratio affects the line at once, without waiting for the next tick.
void CompressorPage::updateGainReduction() {
    setText(reduction_, AudioSettingsTexts::gainReductionText(input_.audio.compressor.ratio,
                                                              meters_.gainReduction(input_.id)));
}

bool CompressorPage::gainReductionRunning() const { return reductionTimer_->isActive(); }

void CompressorPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Refreshes right away, as the first tick comes 100 ms later and the line would show an old
    // reading until then.
    updateGainReduction();
    reductionTimer_->start();
}

void CompressorPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The stack hides the pages that are not current, so the meter is not polled while another
    // page is open.
    reductionTimer_->stop();
}

void CompressorPage::show(const SwitcherInputState& input) {
    const AudioCompressor& compressor = input.audio.compressor;
    place(ratio_, compressor.ratio, ratioScale);
    setText(ratioText_, AudioSettingsTexts::ratioText(compressor.ratio));
    place(threshold_, compressor.thresholdDB, thresholdScale);
    setText(thresholdText_, SwitcherAudioSetting::dbLabel(compressor.thresholdDB, noFloor));
    updateGainReduction();
}

// ---- GatePage

GatePage::GatePage(OperatorActions& actions, QWidget* parent) : AudioSettingsPageBase(actions, parent) {
    setMaximumWidth(520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(titledSwitch("Noise gate on", on_, this));
    connect(on_, &QAbstractButton::clicked, this, [this](bool checked) {
        write([&](SwitcherAudioSetting& audio) { audio.gate.isOn = checked; });
    });
    // Holds the threshold controls apart from the switch, so that disabling them leaves the switch
    // free to turn the gate on again.
    row_ = new QWidget(this);
    auto* form = new QFormLayout(row_);
    form->setContentsMargins(0, 0, 0, 0);
    // Reaches 20 dB lower than the compressor's threshold slider: -800 to 0 in steps of a tenth of
    // a dB.
    threshold_ = scaledSlider(-80, 0, thresholdScale, row_);
    thresholdText_ = valueText(72, row_);
    connect(threshold_, &QSlider::valueChanged, this, [this] {
        const double db = AudioSettingsRounding::threshold(sliderValue(threshold_, thresholdScale));
        write([&](SwitcherAudioSetting& audio) { audio.gate.thresholdDB = db; });
    });
    form->addRow("Threshold", row(row_, {threshold_, thresholdText_}));
    layout->addWidget(row_);
    layout->addWidget(note("Below the threshold the sound fades out quickly, so a microphone's room noise is not heard "
                           "between sentences. Set it just above the noise you see on the Pre meter when nobody "
                           "speaks.",
                           this));
    layout->addStretch();
}

void GatePage::show(const SwitcherInputState& input) {
    const AudioNoiseGate& gate = input.audio.gate;
    if (on_->isChecked() != gate.isOn) on_->setChecked(gate.isOn);
    row_->setEnabled(gate.isOn);
    // The threshold is shown even with the gate off. Switching the gate changes `isOn` alone, so
    // the level is still there when it is turned on again.
    place(threshold_, gate.thresholdDB, thresholdScale);
    setText(thresholdText_, SwitcherAudioSetting::dbLabel(gate.thresholdDB, noFloor));
}

// ---- AudioSettingsPage

AudioSettingsPage::AudioSettingsPage(OperatorActions& actions, const InputMeterReadings& meters, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    general_ = new GeneralPage(actions, meters, stack_);
    eq_ = new EQPage(actions, stack_);
    compressor_ = new CompressorPage(actions, meters, stack_);
    gate_ = new GatePage(actions, stack_);
    // The order here must match the values of `AudioInputSettingsPage`, since `setPage` casts the
    // enumerator to a stack index. `general_` comes first, which agrees with the initial `page_`,
    // as a stack opens on its first widget.
    for (QWidget* page : std::initializer_list<QWidget*>{general_, eq_, compressor_, gate_}) stack_->addWidget(page);
    layout->addWidget(stack_);
}

// Hidden pages are updated as well, so that changing page needs no reload and each page's next
// write starts from the latest setting.
void AudioSettingsPage::setInput(const SwitcherInputState& input) {
    general_->setInput(input);
    eq_->setInput(input);
    compressor_->setInput(input);
    gate_->setInput(input);
}

void AudioSettingsPage::setPage(AudioInputSettingsPage page) {
    page_ = page;
    // Changing the index hides one page and shows another, which is also what starts and stops the
    // compressor page's timer.
    stack_->setCurrentIndex(int(page));
}

}  // namespace velmorant
