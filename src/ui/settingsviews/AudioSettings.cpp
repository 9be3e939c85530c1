/*
 * Lets the operator set the defaults for new inputs, the output devices of buses A and B, the
 * meter channels and the monitoring volume. Most controls write straight to the settings, whose
 * change signals run `refresh` to show the stored values again. The output pickers take another
 * path: a choice goes out through the `setBusOutput` callback, and `refreshOutputs` rebuilds their
 * lists when the mixer settings change or the page is shown. Refreshing blocks signals where a
 * control would otherwise write back what it was just given.
 */
#include "ui/settingsviews/AudioSettings.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "audio/AudioMixerSettings.h"
#include "control/OperatorActions.h"
#include "settings/AppSettings.h"
#include "ui/kit/SettingsRows.h"
#include "ui/settingsviews/SettingsControls.h"

namespace velmorant {

namespace {

// Made without a parent; adding the button to the row's layout gives it one, and with it an owner.
// The help text serves both as tooltip and as accessible description, since the visible text is a
// single letter.
QToolButton* busToggle(const QString& text, const QString& help) {
    auto* button = new QToolButton;
    button->setText(text);
    button->setCheckable(true);
    button->setToolTip(help);
    button->setAccessibleName(text);
    button->setAccessibleDescription(help);
    return button;
}

// Any bus other than B gives bus A, the master included, so callers must pass only A or B. The
// result refers into `mixer` and is valid no longer than it.
const AudioBusOutput& busOutput(const AudioMixerSettings& mixer, AudioBus bus) {
    return bus == AudioBus::b ? mixer.busB : mixer.busA;
}

}  // namespace

const std::vector<int64_t>& AudioSettings::meterChannelChoices() {
    static const std::vector<int64_t> choices{2, 4, 8, 16};
    return choices;
}

// A device counts as connected only when its uid resolves to an id and its name can be read as
// well. Without a device list nothing is connected.
bool AudioSettings::connected(const AudioDevices* devices, const std::string& uid) {
    if (!devices) return false;
    const std::optional<AudioDeviceID> device = devices->deviceID(uid);
    return device && devices->string(*device, AudioDeviceProperty::name).has_value();
}

AudioSettings::AudioSettings(OperatorActions& actions, AppSettings& settings, SetBusOutput setBusOutput,
                             std::shared_ptr<const AudioDevices> devices, QWidget* parent)
    : QWidget(parent),
      actions_(actions),
      settings_(settings),
      setBusOutput_(std::move(setBusOutput)),
      devices_(std::move(devices)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);
    // Handlers capture the settings object through this reference, not the local name, so they
    // stay usable after the constructor; the settings must outlive the page.
    AppSettings& s = settings_;

    SettingsGroup* mixer = form->addSection(
        QStringLiteral("Audio Mixer"),
        QStringLiteral("Automatically mix audio: a new input is heard while it is Live, crossfaded with the picture; "
                       "off, it is heard whatever is Live. Each input can change it on its mixer strip (the arrow). "
                       "New inputs feed the buses ticked here, with this delay."));
    follow_ = addToggle(mixer, QStringLiteral("Automatically mix audio"), {},
                        [&s](bool on) { s.newInputsFollowVideo.set(on); });

    auto* buses = new QWidget;
    auto* busRow = new QHBoxLayout(buses);
    busRow->setContentsMargins(0, 0, 0, 0);
    busRow->setSpacing(4);
    master_ = busToggle(QStringLiteral("M"),
                        QStringLiteral("M: Program, the mix that is recorded, streamed and sent to the outputs."));
    a_ = busToggle(QStringLiteral("A"),
                   QStringLiteral("A: Bus A, a mix of its own for the output device chosen in Settings › Audio."));
    b_ = busToggle(QStringLiteral("B"),
                   QStringLiteral("B: Bus B, a mix of its own for the output device chosen in Settings › Audio."));
    // The handler captures `bus` by value because the loop variable is gone by the time of a
    // click.
    for (AudioBus bus : {AudioBus::master, AudioBus::a, AudioBus::b}) {
        QToolButton* button = busButton(bus);
        busRow->addWidget(button, 0, Qt::AlignVCenter);
        // Any combination may be stored, none included: new inputs then still feed the master.
        connect(button, &QToolButton::clicked, this, [&s, bus](bool on) {
            // Starts from the stored set, so a click changes one bus and keeps the rest: with
            // master and A stored, unticking A stores just master.
            std::set<AudioBus> chosen = s.newInputBuses();
            if (on) chosen.insert(bus);
            else chosen.erase(bus);
            s.newInputBuses.set(chosen);
        });
    }
    mixer->addRow(QStringLiteral("Default buses for new inputs"), buses);

    // Stored as typed (the mixer limits it to 0 … 1000 ms where it is used); text that names no
    // finite number keeps the delay there was.
    delay_ = new NumberRow(
        QStringLiteral("Default input audio delay"), [&s] { return s.newInputAudioDelayMs(); },
        [&s](double ms) {
            if (std::isfinite(ms)) s.newInputAudioDelayMs.set(ms);
        },
        QStringLiteral("ms"), 70);
    mixer->addRow(QStringLiteral("Default input audio delay"), delay_);

    // The setting is stored before the mixer is told, so anything that reads it during
    // `audioMixerChanged` finds the new value.
    fade_ = addToggle(mixer, QStringLiteral("Fade to Black includes audio"), {}, [this](bool on) {
        settings_.fadeToBlackIncludesAudio.set(on);
        actions_.audioMixerChanged();
    });
    inputMeters_ = addToggle(mixer, QStringLiteral("Show audio meters next to inputs"), {},
                             [&s](bool on) { s.showInputMeters.set(on); });

    SettingsGroup* outputs = form->addSection(
        QStringLiteral("Audio Outputs"),
        QStringLiteral("Master is Program: the recording, the stream, NDI, the hardware output and your headphones. "
                       "Buses A and B are mixes of their own (tick A or B under an input in the Audio Mixer) that play "
                       "on the sound output chosen here, such as a mix-minus for a remote guest."));
    // Both output pickers start without entries; `refreshOutputs` at the end of the constructor
    // fills them.
    busA_ = new SettingsPicker<std::string>(QStringLiteral("Bus A"), {},
                                            [this](const std::string& value) { pickOutput(AudioBus::a, value); });
    busB_ = new SettingsPicker<std::string>(QStringLiteral("Bus B"), {},
                                            [this](const std::string& value) { pickOutput(AudioBus::b, value); });
    outputs->addRow(QStringLiteral("Bus A"), busA_);
    outputs->addRow(QStringLiteral("Bus B"), busB_);

    SettingsGroup* meters = form->addSection(QStringLiteral("Meters"));
    std::vector<SettingsPicker<int64_t>::Entry> counts;
    for (int64_t count : meterChannelChoices()) counts.push_back({QString::number(count), count});
    meters_ = new SettingsPicker<int64_t>(QStringLiteral("Meter channels"), std::move(counts),
                                          [&s](const int64_t& count) { s.meterChannelCount.set(count); });
    meters->addRow(QStringLiteral("Meter channels"), meters_);

    SettingsGroup* monitoring = form->addSection(
        QStringLiteral("Monitoring"),
        QStringLiteral("Monitoring follows Program: Delay or Input, Vazaro at 1×, or Media. Streams carry the same "
                       "audio."));
    monitor_ = addToggle(monitoring, QStringLiteral("Monitor Program audio on this computer"), {},
                         [&s](bool on) { s.monitorLive.set(on); });
    volume_ = new QSlider(Qt::Horizontal);
    volume_->setRange(0, volumeSteps);
    // With tracking on, the slider reports each move during a drag, so the volume follows the
    // handle instead of waiting for its release.
    volume_->setTracking(true);
    volume_->setAccessibleName(QStringLiteral("Volume"));
    volume_->setMinimumWidth(160);
    // Showing the stored volume blocks the slider's signals, so only the operator's moves write.
    connect(volume_, &QSlider::valueChanged, this,
            [&s](int step) { s.monitorVolume.set(double(step) / double(volumeSteps)); });
    monitoring->addRow(QStringLiteral("Volume"), volume_);

    auto any = [this](const auto&) { refresh(); };
    connections_.push_back(s.newInputsFollowVideo.connect(any));
    connections_.push_back(s.newInputBuses.connect(any));
    connections_.push_back(s.fadeToBlackIncludesAudio.connect(any));
    connections_.push_back(s.showInputMeters.connect(any));
    connections_.push_back(s.meterChannelCount.connect(any));
    connections_.push_back(s.monitorLive.connect(any));
    connections_.push_back(s.monitorVolume.connect(any));
    // The delay and the mixer have their own handlers, so a change to another setting neither
    // touches the delay field nor lists the sound devices again.
    connections_.push_back(s.newInputAudioDelayMs.connect([this](double) { delay_->refresh(); }));
    connections_.push_back(s.audioMixer.connect([this](const AudioMixerSettings&) { refreshOutputs(); }));
    // Both calls come after all the controls are made, because they use them without null checks.
    refresh();
    refreshOutputs();
}

AudioSettings::~AudioSettings() = default;

// Looks through all nested check boxes for an exact match of the visible text and gives the first
// one, or null. Rewording a toggle therefore also changes what it is found by.
QCheckBox* AudioSettings::toggle(const QString& title) const {
    for (QCheckBox* box : findChildren<QCheckBox*>())
        if (box->text() == title) return box;
    return nullptr;
}

QToolButton* AudioSettings::busButton(AudioBus bus) const {
    switch (bus) {
    case AudioBus::master: return master_;
    case AudioBus::a: return a_;
    case AudioBus::b: return b_;
    }
    return nullptr;
}

// The master has no picker and gives null. `refreshOutputs` uses the result unchecked, which holds
// because it asks only for A and B.
SettingsPicker<std::string>* AudioSettings::outputPicker(AudioBus bus) const {
    if (bus == AudioBus::a) return busA_;
    if (bus == AudioBus::b) return busB_;
    return nullptr;
}

// The connections made here follow settings, not devices being plugged in or out, so the device
// list is read again each time the page is shown.
void AudioSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshOutputs();
}

void AudioSettings::refresh() {
    const AppSettings& s = settings_;
    showToggle(follow_, s.newInputsFollowVideo());
    const std::set<AudioBus> buses = s.newInputBuses();
    for (AudioBus bus : {AudioBus::master, AudioBus::a, AudioBus::b}) {
        QToolButton* button = busButton(bus);
        const bool on = buses.count(bus) > 0;
        // Touches a button only when its state differs, with signals blocked while it changes.
        if (button->isChecked() != on) {
            const QSignalBlocker quiet(button);
            button->setChecked(on);
        }
    }
    showToggle(fade_, s.fadeToBlackIncludesAudio());
    showToggle(inputMeters_, s.showInputMeters());
    meters_->showValue(s.meterChannelCount());
    showToggle(monitor_, s.monitorLive());
    const double volume = s.monitorVolume();
    // A volume that is not finite shows as 0, because rounding it to an integer has no defined
    // result. Others are limited first: 1.7 shows as the top step and -0.2 as 0. The stored value
    // itself is left alone.
    const int step = std::isfinite(volume) ? int(std::lround(std::clamp(volume, 0.0, 1.0) * volumeSteps)) : 0;
    if (volume_->value() != step) {
        // Without the block, `valueChanged` would store the rounded step over the exact volume, so
        // merely showing a value between two steps would alter it.
        const QSignalBlocker quiet(volume_);
        volume_->setValue(step);
    }
}

void AudioSettings::refreshOutputs() {
    // A local copy that must last for the whole function, since `stored` below refers into it.
    const AudioMixerSettings mixer = settings_.audioMixer();
    const std::vector<AudioDevices::Output> outputs = devices_ ? devices_->outputs() : std::vector<AudioDevices::Output>{};
    for (AudioBus bus : {AudioBus::a, AudioBus::b}) {
        const std::optional<std::string>& stored = busOutput(mixer, bus).deviceUID;
        // The stored device is checked apart from the listed outputs, and the result goes to
        // `busOptions` together with them. The uid is read only when there is one.
        const bool storedConnected = stored && connected(devices_.get(), *stored);
        std::vector<SettingsPicker<std::string>::Entry> entries;
        for (AudioSettingsRules::BusOption& option : AudioSettingsRules::busOptions(stored, outputs, storedConnected))
            entries.push_back({std::move(option.label), std::move(option.value)});
        SettingsPicker<std::string>* picker = outputPicker(bus);
        // An empty value stands for no chosen device; `pickOutput` turns it back into an unset
        // uid, so the two must agree.
        const std::string shown = stored.value_or(std::string());
        const auto& current = picker->entries();
        // The sizes are compared first because `std::equal` reads as many new entries as there are
        // current ones and would run past the end of a shorter list.
        const bool same = current.size() == entries.size() &&
                          std::equal(current.begin(), current.end(), entries.begin(), [](const auto& x, const auto& y) {
                              return x.label == y.label && x.value == y.value;
                          });
        // This runs on every mixer change, so when labels and values are the same only the
        // selection is updated and the list is not replaced.
        if (same) picker->showValue(shown);
        else picker->setEntries(std::move(entries), shown);
    }
}

// Nothing is stored here: the changed output goes to the callback, and the picker is brought up to
// date when the mixer setting reports a change.
void AudioSettings::pickOutput(AudioBus bus, const std::string& value) {
    // The bus keeps its level and mute; only the device changes.
    AudioBusOutput output = busOutput(settings_.audioMixer(), bus);
    output.deviceUID = value.empty() ? std::nullopt : std::optional<std::string>(value);
    setBusOutput_(bus, output);
}

}  // namespace velmorant
