/*
 * Builds a two-page pane and keeps it in step with the values it is given: an empty state when
 * there is no device, otherwise a scrolling form with the device's choices and its signal. The
 * constructor makes the widgets once; refresh then compares each new value with what is on screen
 * and writes only the differences. What the operator picks goes the other way, out through the
 * listeners, and the next refresh sets the controls to whatever choice it is given. While refresh
 * writes to a picker or the toggle it blocks that control's signals, so its own changes are not
 * reported as picks.
 */
#include "ui/inputsetup/DeviceDetailPane.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "capture/CaptureConnection.h"
#include "capture/CaptureDeviceInfo.h"
#include "ui/inputsetup/model/DeviceSelectionRules.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/EmptyStateView.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/recordingsetup/RecordingSetupSection.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

namespace Texts = DeviceSelectionTexts;

// Compares with the label's own text, so labels need no remembered copy; the pickers, whose
// entries are costlier to compare, keep shownConnections_ and shownFormats_ instead.
void setTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

/// One entry of the format picker: its name, two spaces and the pixel format.
QString formatEntry(const CaptureFormat& format) {
    return q(Texts::formatName(format)) + "  " + q(std::string(label(format.pixelFormat)));
}

}  // namespace

// ---- DeviceDetailPane

DeviceDetailPane::DeviceDetailPane(const std::function<RecordingSetupSection*()>& makeRecordingSection, QWidget* parent)
    : QWidget(parent) {
    stack_ = new QStackedLayout(this);
    empty_ = new EmptyStateView("No Device Selected", "cable.connector",
                                "Choose the AJA, Blackmagic, USB or network input your camera or switcher feeds. "
                                "Test Sources let you practise without a camera.");
    // The order of the two pages matters: the empty state is added first and gets index 0, the
    // scrolling form gets index 1, and refresh and showsDevice use those numbers.
    stack_->addWidget(empty_);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    content_ = new QWidget;
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(20, 20, 20, 0);
    header->setSpacing(2);
    name_ = new QLabel;
    name_->setObjectName("deviceName");
    name_->setFont(Fonts::text(17, QFont::DemiBold));
    // Read as the pane's heading, as the kit's section headings are.
    markAsHeading(name_);
    subtitle_ = new QLabel;
    useSecondaryText(subtitle_);
    header->addWidget(name_);
    header->addWidget(subtitle_);
    column->addLayout(header);

    auto* form = new QVBoxLayout;
    form->setContentsMargins(20, 12, 20, 20);
    form->setSpacing(12);
    auto* choices = new QGroupBox;
    auto* choiceRows = new QFormLayout(choices);
    connection_ = new QComboBox;
    connection_->setObjectName("connection");
    choiceRows->addRow("Input", connection_);
    autoDetect_ = new QCheckBox("Match the camera's format automatically");
    autoDetect_->setObjectName("autoDetect");
    choiceRows->addRow(autoDetect_);
    formatTitle_ = new QLabel("Format");
    format_ = new QComboBox;
    format_->setObjectName("format");
    choiceRows->addRow(formatTitle_, format_);
    audio_ = new QLabel;
    choiceRows->addRow("Audio", audio_);
    form->addWidget(choices);
    footer_ = new FooterText({});
    form->addWidget(footer_);

    // The factory must return a section: refresh calls setFormat on it without a null check.
    // Adding it to the layout hands it to the pane's widget tree.
    recording_ = makeRecordingSection();
    form->addWidget(recording_);

    auto* signal = new QGroupBox("Signal");
    auto* signalRows = new QFormLayout(signal);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(4);
    statusIcon_ = new QLabel;
    statusIcon_->hide();
    // Plain states in the secondary style; the label states in their role's ink.
    status_ = new QLabel;
    status_->setObjectName("signalStatus");
    useSecondaryText(status_);
    // Shares the row with status_, both with stretch 1; refresh shows one of the two, so the
    // visible one takes the whole width.
    statusInk_ = new QLabel;
    statusInk_->setObjectName("signalStatusLabel");
    statusInk_->hide();
    statusRow->addWidget(statusIcon_);
    statusRow->addWidget(status_, 1);
    statusRow->addWidget(statusInk_, 1);
    signalRows->addRow("Status", statusRow);
    signalFormat_ = new QLabel;
    signalFormat_->setObjectName("signalFormat");
    signalRows->addRow("Format", signalFormat_);
    form->addWidget(signal);
    form->addStretch(1);
    column->addLayout(form);
    scroll->setWidget(content_);
    stack_->addWidget(scroll);

    // activated comes only from the operator, not from setCurrentIndex. The index is looked up in
    // shownConnections_, so that list must match the entries in the picker; the range check drops
    // -1.
    connect(connection_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(shownConnections_.size()))
            connectionListeners_.emit(shownConnections_[size_t(index)]);
    });
    // Unlike activated, toggled also fires when code changes the box, which is why refresh blocks
    // it.
    connect(autoDetect_, &QCheckBox::toggled, this, [this](bool on) {
        autoDetectListeners_.emit(on);
    });
    connect(format_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(shownFormats_.size())) formatListeners_.emit(shownFormats_[size_t(index)]);
    });
}

// isVisibleTo asks whether the label would show if the pane did, so the right text is returned
// even while the pane itself is hidden.
QString DeviceDetailPane::statusText() const { return statusInk_->isVisibleTo(this) ? statusInk_->text() : status_->text(); }

bool DeviceDetailPane::showsDevice() const { return stack_->currentIndex() == 1; }

// Without a device only the page changes. The form keeps its contents and the remembered lists
// still match them, so the comparisons stay correct when a device returns.
void DeviceDetailPane::refresh(const Inputs& inputs) {
    if (!inputs.info) {
        if (stack_->currentIndex() != 0) stack_->setCurrentIndex(0);
        return;
    }
    if (stack_->currentIndex() != 1) stack_->setCurrentIndex(1);
    const CaptureDeviceInfo& info = *inputs.info;
    setTextIfChanged(name_, q(info.name));
    setTextIfChanged(subtitle_, q(Texts::manufacturerText(info.id.manufacturer) + " \u00B7 " + info.modelName + " \u00B7 " +
                                  info.busName));

    // The connection picker: the device's connections; a connection it does not list shows none.
    if (shownConnections_ != info.inputs) {
        const QSignalBlocker quiet(connection_);
        connection_->clear();
        // The first entry added to an empty combo box becomes current by itself, so the index is
        // checked again after the refill.
        for (CaptureConnection connection : info.inputs) connection_->addItem(q(std::string(label(connection))));
        shownConnections_ = info.inputs;
    }
    // Turns the choice into a picker index: the second of three connections gives 1, and one that
    // is not listed gives -1, which leaves the picker with nothing selected.
    const auto at = std::find(shownConnections_.begin(), shownConnections_.end(), inputs.connection);
    const int connectionIndex = at == shownConnections_.end() ? -1 : int(at - shownConnections_.begin());
    if (connection_->currentIndex() != connectionIndex) {
        const QSignalBlocker quiet(connection_);
        connection_->setCurrentIndex(connectionIndex);
    }

    // A device that cannot detect formats keeps the toggle's value, without effect.
    if (autoDetect_->isChecked() != inputs.autoDetect) {
        // Without the blocker, setting the box would send the value back to the listeners as if
        // the operator had picked it.
        const QSignalBlocker quiet(autoDetect_);
        autoDetect_->setChecked(inputs.autoDetect);
    }
    if (autoDetect_->isEnabled() != info.supportsFormatDetection) autoDetect_->setEnabled(info.supportsFormatDetection);
    // A ticked box on a device without detection counts as off here, so the title stays "Format".
    const bool effective = inputs.autoDetect && info.supportsFormatDetection;
    setTextIfChanged(formatTitle_, effective ? "Starting Format" : "Format");

    if (shownFormats_ != inputs.formats) {
        const QSignalBlocker quiet(format_);
        format_->clear();
        for (const CaptureFormat& format : inputs.formats) format_->addItem(formatEntry(format), q(format.id()));
        shownFormats_ = inputs.formats;
    }
    const auto chosen = std::find(shownFormats_.begin(), shownFormats_.end(), inputs.format);
    const int formatIndex = chosen == shownFormats_.end() ? -1 : int(chosen - shownFormats_.begin());
    if (format_->currentIndex() != formatIndex) {
        const QSignalBlocker quiet(format_);
        format_->setCurrentIndex(formatIndex);
    }
    setTextIfChanged(audio_, q(Texts::audioText(info.maxAudioChannels)));
    setTextIfChanged(footer_, q(Texts::detailFooter(info.supportsFormatDetection, inputs.autoDetect)));
    recording_->setFormat(inputs.format);

    const Texts::SignalStatusContent status =
        Texts::signalStatus(inputs.sameDeviceAsEngine, inputs.signal, inputs.captureState);
    using Tone = Texts::SignalStatusContent::Tone;
    const bool tinted = status.tone != Tone::secondary;
    setTextIfChanged(tinted ? statusInk_ : status_, q(status.text));
    // The ink, icon and visibility change only when the symbol or tone does; a new text in the
    // same tone needs just the line above. Both are compared because one symbol can come with
    // another tone. shownStatusTone_ starts at -1, so the first device shown gets through.
    if (status.symbol != shownStatusSymbol_ || int(status.tone) != shownStatusTone_) {
        shownStatusSymbol_ = status.symbol;
        shownStatusTone_ = int(status.tone);
        if (tinted) {
            // A tinted tone other than program takes the caution ink.
            const RoleInk ink{status.tone == Tone::program ? Theme::Role::program : Theme::Role::caution};
            ink.apply(statusInk_);
            statusIcon_->setPixmap(SymbolIcon::pixmap(status.symbol, 14, ink.resolve(this)));
        }
        status_->setVisible(!tinted);
        statusInk_->setVisible(tinted);
        statusIcon_->setVisible(tinted && !status.symbol.empty());
    }
    setTextIfChanged(signalFormat_, q(Texts::signalFormat(inputs.sameDeviceAsEngine, inputs.signal)));
}

}  // namespace velmorant
