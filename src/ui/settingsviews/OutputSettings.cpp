#include "ui/settingsviews/OutputSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "app/EnginePresence.h"
#include "app/ModelProperty.h"
#include "app/OutputsState.h"
#include "app/RecordingState.h"
#include "base/SerialQueue.h"
#include "control/OperatorActions.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/ShortcutText.h"
#include "ui/settingsviews/NDIOutputSection.h"
#include "ui/settingsviews/SettingsControls.h"

namespace velmorant {

namespace {

QComboBox* picker(const QString& title, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setAccessibleName(title);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

/// Puts `options` into `box` when they differ from what it lists, then selects `index` (-1: no
/// entry shown), all without signals: only the operator's `activated` writes.
template <class T>
void showOptions(QComboBox* box, const std::vector<OutputSettingsRules::Option<T>>& options,
                 const std::vector<OutputSettingsRules::Option<T>>* before, int index) {
    const QSignalBlocker quiet(box);
    if (!before || *before != options) {
        box->clear();
        auto* model = qobject_cast<QStandardItemModel*>(box->model());
        for (const auto& option : options) {
            box->addItem(option.label);
            // Per-entry disabling: the entry stays listed and cannot be chosen.
            if (model) model->item(box->count() - 1)->setEnabled(option.enabled);
        }
    }
    if (box->currentIndex() != index) box->setCurrentIndex(index);
}

}  // namespace

OutputSettings::OutputSettings(OperatorActions& actions, AppSettings& settings, OutputsState& outputs,
                               RecordingState& recording, EnginePresence& engines,
                               const SettingsPageEnvironment& environment, QWidget* parent)
    : QWidget(parent),
      actions_(actions),
      settings_(settings),
      outputs_(outputs),
      recording_(recording),
      engines_(engines),
      environment_(SettingsPageEnvironment::completed(environment)),
      screens_(environment_.screens),
      alive_(std::make_shared<OutputSettings*>(this)) {
    setObjectName(QStringLiteral("OutputSettings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);

    hardwareGroup_ = form->addSection(
        QStringLiteral("Hardware Output"),
        QStringLiteral("Program plays out exactly as it streams: after the delay, with removals, overlays and media, and "
                       "its sound embedded. Needs Blackmagic Desktop Video. AJA outputs need the AJA SDK, which this "
                       "build does not include."));
    hardwareOn_ = addToggle(hardwareGroup_, QStringLiteral("Play Program on a hardware output"), {},
                            [this](bool on) { setHardware(&HardwareOutputSettings::enabled, on); });
    hardwareOn_->setToolTip(
        QStringLiteral("Hardware output. Program on a Blackmagic DeckLink or UltraStudio's SDI or HDMI output."));
    device_ = picker(QStringLiteral("Device"), this);
    hardwareGroup_->addRow(QStringLiteral("Device"), device_);
    connector_ = picker(QStringLiteral("Connector"), this);
    hardwareGroup_->addRow(QStringLiteral("Connector"), connector_);
    format_ = picker(QStringLiteral("Format"), this);
    format_->setToolTip(QStringLiteral("Format. The output's video format; Same as Program follows the show's format."));
    hardwareGroup_->addRow(QStringLiteral("Format"), format_);
    tenBit_ = addToggle(hardwareGroup_, QStringLiteral("10-bit"), {},
                        [this](bool on) { setHardware(&HardwareOutputSettings::tenBit, on); });
    tenBit_->setToolTip(QStringLiteral("10-bit. Plays 10-bit YUV (v210) where the format allows; otherwise 8-bit."));
    channels_ = picker(QStringLiteral("Audio channels"), this);
    channels_->setToolTip(
        QStringLiteral("Audio channels. Program's left and right go to channels 1 and 2; the others are silent."));
    hardwareGroup_->addRow(QStringLiteral("Audio channels"), channels_);
    failure_ = new CautionText({}, this);
    hardwareGroup_->addRow(failure_);
    statusText_ = new QLabel(this);
    framesText_ = new QLabel(this);
    for (QLabel* label : {statusText_, framesText_}) {
        label->setFont(Fonts::text(font().pointSizeF()));  // tabular digits
        label->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    hardwareGroup_->addRow(QStringLiteral("Status"), statusText_);
    hardwareGroup_->addRow(QStringLiteral("Frames"), framesText_);
    for (QWidget* row : {static_cast<QWidget*>(failure_), static_cast<QWidget*>(statusText_),
                         static_cast<QWidget*>(framesText_)})
        showRow(hardwareGroup_, row, false);

    ndi_ = new NDIOutputSection(actions_, settings_, outputs_, environment_, this);
    form->addSection(ndi_);

    SettingsGroup* window = form->addSection(
        QStringLiteral("Output Window"),
        QStringLiteral("The Output Window shows Program full screen. While it's open, Program is On Air."));
    display_ = picker(QStringLiteral("Display"), this);
    window->addRow(QStringLiteral("Display"), display_);
    showWindow_ = addToggle(window, QStringLiteral("Show the Output Window"), {},
                            [this](bool) { actions_.toggleOutputWindow(); });
    showWindow_->setToolTip(QStringLiteral("Output Window (") + QString::fromStdString(shortcutText("Ctrl+Shift+F")) +
                            QStringLiteral("). Show Program full screen on the chosen display."));

    SettingsGroup* programFile = form->addSection(
        QStringLiteral("Program Recording"),
        QStringLiteral("Program.mov holds Program as it aired, the same pictures and sound as the stream, for the whole "
                       "recording."));
    recordProgram_ = addToggle(programFile, QStringLiteral("Record Program (Program.mov)"), {},
                               [this](bool on) { settings_.recordProgramOutput.set(on); });

    // The operator's choices (`activated` fires also for the entry already shown).
    connect(device_, &QComboBox::activated, this, [this](int index) {
        if (shown_ && index >= 0 && index < int(shown_->devices.size()))
            setHardware(&HardwareOutputSettings::deviceID, shown_->devices[size_t(index)].value);
    });
    connect(connector_, &QComboBox::activated, this, [this](int index) {
        if (shown_ && index >= 0 && index < int(shown_->connectors.size()))
            setHardware(&HardwareOutputSettings::connection, shown_->connectors[size_t(index)].value);
    });
    connect(format_, &QComboBox::activated, this, [this](int index) {
        if (shown_ && index >= 0 && index < int(shown_->formats.size()))
            setHardware(&HardwareOutputSettings::modeID, shown_->formats[size_t(index)].value);
    });
    connect(channels_, &QComboBox::activated, this, [this](int index) {
        if (shown_ && index >= 0 && index < int(shown_->channels.size()))
            setHardware(&HardwareOutputSettings::audioChannels, shown_->channels[size_t(index)].value);
    });
    connect(display_, &QComboBox::activated, this, [this](int index) {
        if (shown_ && index >= 0 && index < int(shown_->displays.size())) chooseDisplay(shown_->displays[size_t(index)].value);
    });

    AppSettings& s = settings_;
    auto any = [this](const auto&) { update(); };
    connections_.push_back(s.hardwareOutput.connect(any));
    connections_.push_back(s.outputDisplayID.connect(any));
    connections_.push_back(s.showOutputWindow.connect(any));
    connections_.push_back(s.recordProgramOutput.connect(any));
    connections_.push_back(s.captureConfiguration.connect(any));
    connections_.push_back(outputs_.hardwareOutput.connect(any));
    connections_.push_back(outputs_.hardwareOutputDevices.connect(any));
    connections_.push_back(recording_.engine.connect(any));
    connections_.push_back(engines_.connectEnginesChanged([this] {
        // Engines that arrive may list devices and modes the page could not ask for without them.
        if (isVisible()) refreshDevices();
        modesKey_.reset();
        update();
    }));
    if (screens_) connections_.push_back(screens_->connectChanged([this] { update(); }));
    update();
}

OutputSettings::~OutputSettings() {
    // An answer still on its way finds no page.
    alive_.reset();
    queue_.reset();
}

void OutputSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshDevices();
    modesKey_.reset();
    update();
}

SerialQueue& OutputSettings::queue() {
    if (!queue_) queue_ = std::make_unique<SerialQueue>("velmorant.settings.playout");
    return *queue_;
}

void OutputSettings::refreshDevices() {
    // The engines list the devices into the model, which the page follows; without engines the
    // list is not refreshed.
    actions_.refreshHardwareOutputDevices();
}

template <class T>
void OutputSettings::setHardware(T HardwareOutputSettings::*field, const T& value) {
    AppSettings& settings = settings_;
    const OutputSettingsRules::HardwareChange result = OutputSettingsRules::change(settings.hardwareOutput(), field, value, outputs_.hardwareOutput().state);
    for (const auto& write : result.writes) settings.hardwareOutput.set(write);
    if (result.tellsEngines) actions_.hardwareOutputChanged();
}

void OutputSettings::chooseDisplay(const std::string& id) {
    AppSettings& settings = settings_;
    // Stored even when it is the display already chosen: choosing it again moves the window back.
    settings.outputDisplayID.set(id.empty() ? std::nullopt : std::optional<std::string>(id));
    if (settings.showOutputWindow()) actions_.outputWindowChanged();
}

void OutputSettings::loadModes() {
    const HardwareOutputSettings hardware = settings_.hardwareOutput();
    const std::string key = OutputSettingsRules::modesKey(hardware, outputs_.hardwareOutputDevices().size());
    modesKey_ = key;
    if (!hardware.deviceID || !engines_.hasEngines() || !environment_.outputModes) {
        modes_.clear();
        return;
    }
    // Asking the driver can take longer than a frame: the answer comes back to the main thread
    // tagged with its key and counts only while that key is still the page's.
    queue().async([query = environment_.outputModes, deviceID = *hardware.deviceID,
                        connection = hardware.connection, key, alive = std::weak_ptr<OutputSettings*>(alive_)] {
        std::vector<HardwareOutputMode> modes = query(deviceID, connection);
        QMetaObject::invokeMethod(
            qApp,
            [alive, key, modes = std::move(modes)]() mutable {
                const auto self = alive.lock();
                if (!self || (*self)->modesKey_ != key) return;
                (*self)->modes_ = std::move(modes);
                (*self)->update();
            },
            Qt::QueuedConnection);
    });
}

void OutputSettings::update() {
    const AppSettings& s = settings_;
    const HardwareOutputSettings hardware = s.hardwareOutput();
    if (modesKey_ != OutputSettingsRules::modesKey(hardware, outputs_.hardwareOutputDevices().size())) loadModes();

    OutputSettingsRules::Inputs in;
    in.hardware = hardware;
    in.devices = outputs_.hardwareOutputDevices();
    in.modes = modes_;
    const EngineStatus& engine = recording_.engine();
    in.engineFormat = engine.format;
    in.configuredFormat = s.captureConfiguration().format;
    in.status = outputs_.hardwareOutput();
    if (screens_) in.displays = screens_->displays();
    in.outputDisplayID = s.outputDisplayID();
    in.showOutputWindow = s.showOutputWindow();
    in.recordProgram = s.recordProgramOutput();
    in.captureActive = engine.captureState.isActive();
    OutputSettingsRules::ViewState view = OutputSettingsRules::derive(in);
    if (shown_ && *shown_ == view) return;
    apply(view);
    shown_ = std::move(view);
}

void OutputSettings::apply(const OutputSettingsRules::ViewState& view) {
    ++applied_;
    const OutputSettingsRules::ViewState* before = shown_ ? &*shown_ : nullptr;
    showToggle(hardwareOn_, view.hardwareOn);
    showOptions(device_, view.devices, before ? &before->devices : nullptr, view.device);
    showOptions(connector_, view.connectors, before ? &before->connectors : nullptr, view.connector);
    showOptions(format_, view.formats, before ? &before->formats : nullptr, view.format);
    showToggle(tenBit_, view.tenBit);
    showOptions(channels_, view.channels, before ? &before->channels : nullptr, view.channel);

    // Status texts change in place; rows show or hide only when the output's state changes.
    const OutputSettingsRules::HardwareStatusRows& rows = view.status;
    if (!before || before->status.running != rows.running || before->status.failure.isEmpty() != rows.failure.isEmpty()) {
        showRow(hardwareGroup_, failure_, !rows.failure.isEmpty());
        showRow(hardwareGroup_, statusText_, rows.running);
        showRow(hardwareGroup_, framesText_, rows.running);
    }
    if (failure_->text() != rows.failure) failure_->setText(rows.failure);
    if (statusText_->text() != rows.status) statusText_->setText(rows.status);
    if (framesText_->text() != rows.frames) framesText_->setText(rows.frames);

    showOptions(display_, view.displays, before ? &before->displays : nullptr, view.display);
    showToggle(showWindow_, view.showOutputWindow);
    showToggle(recordProgram_, view.recordProgram);
    if (recordProgram_->isEnabled() != view.recordProgramEnabled) recordProgram_->setEnabled(view.recordProgramEnabled);
    if (recordProgram_->toolTip() != view.recordProgramHelp) recordProgram_->setToolTip(view.recordProgramHelp);
}

}  // namespace velmorant
