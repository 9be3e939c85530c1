/*
 * Lets the operator pick a connection and a format for one stored switcher input and applies them
 * together. The controls write into choice_ and call refresh, which derives view_ from the stored
 * setting, the device, the choice and the live and recording state, and redraws the controls from
 * it. News from the switcher, the engine or the device list takes the same path and leaves choice_
 * alone. Apply hands the merged configuration to OperatorActions. The index of a combo box is a
 * position in the lists of the latest view_, so the boxes and view_ must be filled together.
 */
#include "ui/inputsetup/InputSourceSection.h"

#include <algorithm>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/RecordingState.h"
#include "app/SwitcherQueries.h"
#include "app/SwitchingState.h"
#include "app/WindowState.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceInfo.h"
#include "capture/CaptureDeviceManager.h"
#include "control/OperatorActions.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/ToggleSwitch.h"
#include "ui/kit/QtText.h"

namespace velmorant {

// choice_ starts from setting_, not from the parameter, which has been moved from by then. This
// relies on setting_ being declared before choice_ in the class, since members are initialised in
// that order.
InputSourceSection::InputSourceSection(OperatorActions& actions, SwitchingState& switching, RecordingState& recording,
                                       SwitcherQueries& queries, WindowState& windows, CaptureDeviceManager& devices,
                                       SwitcherInputSetting setting, std::function<void()> dismiss,
                                       std::function<void(std::function<void()>)> handOver, QWidget* parent)
    : QWidget(parent),
      actions_(actions),
      switching_(switching),
      recording_(recording),
      queries_(queries),
      windows_(windows),
      devices_(devices),
      setting_(std::move(setting)),
      choice_{setting_.configuration.connection, setting_.configuration.autoDetectFormat, setting_.configuration.format},
      dismiss_(std::move(dismiss)),
      handOver_(std::move(handOver)) {
    setObjectName("InputSourceSection");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    group_ = new SettingsGroup("Source", this);
    column->addWidget(group_);

    device_ = new QLabel(group_);
    useSecondaryText(device_);
    group_->addRow("Device", device_);

    srtRow_ = new QWidget(group_);
    auto* srtLine = new QHBoxLayout(srtRow_);
    srtLine->setContentsMargins(0, 0, 0, 0);
    srtLine->setSpacing(8);
    srtSummary_ = new QLabel(srtRow_);
    useSecondaryText(srtSummary_);
    editSRT_ = new QPushButton("Edit SRT Input\u2026", srtRow_);
    // Buttons in a dialog are auto-default unless told otherwise, and Return in another control
    // could then press this one and close the sheet.
    editSRT_->setAutoDefault(false);
    editSRT_->setToolTip("Edit SRT Input. Port or sender, latency, stream ID and passphrase. The input starts again "
                         "with them.");
    srtLine->addWidget(srtSummary_);
    srtLine->addWidget(editSRT_);
    srtLine->addStretch();
    group_->addRow("SRT", srtRow_);

    connection_ = new QComboBox(group_);
    connection_->setAccessibleName("Connection");
    group_->addRow("Connection", connection_);
    autoDetect_ = new ToggleSwitch(group_);
    autoDetect_->setCheckable(true);
    autoDetect_->setAccessibleName("Follow the signal's format");
    group_->addRow("Follow the signal's format", autoDetect_);
    format_ = new QComboBox(group_);
    format_->setAccessibleName("Format");
    group_->addRow("Format", format_);

    auto* applyRow = new QWidget(group_);
    auto* applyLine = new QHBoxLayout(applyRow);
    applyLine->setContentsMargins(0, 0, 0, 0);
    applyLine->addStretch();
    apply_ = new QPushButton("Apply", applyRow);
    apply_->setAutoDefault(false);
    applyLine->addWidget(apply_);
    group_->addRow(applyRow);

    auto* footer = new QVBoxLayout;
    footer->setSpacing(6);
    auto* note = new FooterText("Inputs in a different format from the show are scaled to fit. While recording, the "
                                "input restarts with the new settings.",
                                this);
    note->setFont(Fonts::callout());
    footer->addWidget(note);
    warning_ = new CautionText("This input is Live: the recording holds its last picture, then shows black, until it "
                               "is back. Cut to another input first to avoid that.",
                               "exclamationmark.triangle", this);
    warning_->setFont(Fonts::callout());
    footer->addWidget(warning_);
    column->addLayout(footer);

    // activated is sent for a choice by the user, not for setCurrentIndex, so the redrawing in
    // refresh does not come back here.
    connect(connection_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(view_.connections.size())) choice_.connection = view_.connections[size_t(index)];
        refresh();
    });
    connect(autoDetect_, &QAbstractButton::toggled, this, [this](bool on) {
        // toggled is also sent when code changes the switch. A value that choice_ already holds
        // needs no redraw, and returning here keeps refresh from being entered again.
        if (choice_.autoDetect == on) return;
        choice_.autoDetect = on;
        refresh();
    });
    connect(format_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(view_.formats.size())) choice_.format = view_.formats[size_t(index)];
        refresh();
    });
    connect(apply_, &QPushButton::clicked, this, [this] { apply(); });
    connect(editSRT_, &QPushButton::clicked, this, [this] { editSRTInput(); });

    connections_.add(switching_.switcher.connect([this](const SwitcherState&) { refresh(); }));
    connections_.add(recording_.engine.connect([this](const EngineStatus&) { refresh(); }));
    connections_.add(devices_.connectDevicesChanged([this](const std::vector<CaptureDeviceInfo>&) { refresh(); }));
    refresh();
}

// Redraws the whole section from current state. When the query finds no stored setting, the last
// known one stays in use, so the section can still be drawn.
void InputSourceSection::refresh() {
    // The stored setting is read again on every drawing, so an applied choice is no change.
    if (std::optional<SwitcherInputSetting> stored = queries_.switcherInputSetting(setting_.id)) setting_ = *stored;
    const std::optional<CaptureDeviceInfo> info = devices_.info(setting_.deviceID);
    std::vector<CaptureFormat> offered;
    // The formats are asked for the chosen connection, not the stored one, so picking another
    // connection changes the format list before Apply. Without a device the list handed to derive
    // is empty.
    if (const std::shared_ptr<CaptureDevice> device = devices_.device(setting_.deviceID))
        offered = device->supportedFormats(choice_.connection);
    view_ = InputSettingsRules::SourceView::derive(setting_.name, setting_.configuration, info, offered, choice_,
                                                   recording_.engine().captureState.isActive(),
                                                   switching_.switcher().liveID == setting_.id);

    device_->setText(q(view_.deviceText));
    const std::optional<SRTInputSetting> srt = queries_.srtInput(setting_.deviceID);
    // The row is shown just when the device id belongs to an SRT source.
    group_->setRowVisible(srtRow_, srt.has_value());
    if (srt) srtSummary_->setText(q(summary(*srt)));

    {
        // Clearing and refilling the box moves its current index several times; the blocker keeps
        // those steps from being signalled.
        const QSignalBlocker quiet(connection_);
        connection_->clear();
        for (CaptureConnection each : view_.connections) connection_->addItem(q(label(each)));
        const auto chosen = std::find(view_.connections.begin(), view_.connections.end(), choice_.connection);
        // A choice that is not in the list selects nothing. With three connections and no match,
        // find returns the end, the index becomes 3, and Qt shows no current item for an index
        // without an entry. The format box below works the same way.
        connection_->setCurrentIndex(int(chosen - view_.connections.begin()));
    }
    connection_->setEnabled(view_.connectionEnabled);
    group_->setRowVisible(autoDetect_, view_.showsAutoDetect);
    {
        const QSignalBlocker quiet(autoDetect_);
        autoDetect_->setChecked(choice_.autoDetect);
    }
    {
        const QSignalBlocker quiet(format_);
        format_->clear();
        for (const CaptureFormat& each : view_.formats) format_->addItem(q(each.description()));
        const auto chosen = std::find(view_.formats.begin(), view_.formats.end(), choice_.format);
        format_->setCurrentIndex(int(chosen - view_.formats.begin()));
    }
    format_->setEnabled(view_.formatEnabled);
    apply_->setText(q(view_.applyTitle));
    // The same flag guards apply, so a call from code is held to the same condition as the button.
    apply_->setEnabled(view_.changed);
    warning_->setVisible(view_.restartsLive);
}

// The device info is read afresh here, as the stored configuration and the choice are merged with
// it. The refresh at the end reads the setting back, and Apply is disabled again if nothing
// differs any more.
void InputSourceSection::apply() {
    if (!view_.changed) return;
    const std::optional<CaptureDeviceInfo> info = devices_.info(setting_.deviceID);
    actions_.updateSwitcherInputConfiguration(setting_.id,
                                              InputSettingsRules::applied(setting_.configuration, info, choice_));
    refresh();
}

// The SRT setting is looked up before anything closes, so if the device is no SRT source the
// settings sheet stays open.
void InputSourceSection::editSRTInput() {
    const std::optional<SRTInputSetting> srt = queries_.srtInput(setting_.deviceID);
    if (!srt) return;
    // The work holds a reference to the window state and its own copy of the setting, but not this
    // section, because it may run after the section has been destroyed.
    WindowState& windows = windows_;
    // The request is made once the settings sheet is gone, so two sheets never overlap.
    auto open = [&windows, srt = *srt] {
        // The random id makes two requests for the same source distinct. Passing the setting along
        // makes the SRT sheet edit it instead of starting a new input.
        windows.srtInputSheet.set(SRTInputSheetRequest{Uuid::random(), srt, false});
    };
    if (dismiss_) dismiss_();
    // Without a hand-over the request is made at once.
    if (handOver_) handOver_(std::move(open));
    else open();
}

}  // namespace velmorant
