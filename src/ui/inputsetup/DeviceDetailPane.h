#pragma once
// The input picker's detail pane: for the selected device its header, the connection, format and
// detection choices, the embedded audio, the recording setup for the chosen format and the
// signal the engine receives from it. It edits only the sheet's choices (through its signals);
// the recording setup writes the recording settings at once. Labels change in place, so the
// status tick that changes nothing here touches no widget.
#include <functional>
#include <optional>
#include <vector>

#include <QGroupBox>
#include <QWidget>

#include "base/Connection.h"
#include "capture/CaptureDeviceInfo.h"
#include "capture/CaptureFormat.h"
#include "capture/CaptureState.h"
#include "capture/SignalStatus.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QStackedLayout;

namespace velmorant {

class EmptyStateView;
class RecordingSetupSection;

class DeviceDetailPane : public QWidget {
public:
    /// What the pane shows, copied from the sheet and the model.
    struct Inputs {
        std::optional<CaptureDeviceInfo> info;
        CaptureConnection connection = CaptureConnection::sdi;
        CaptureFormat format;
        bool autoDetect = false;
        std::vector<CaptureFormat> formats;
        bool sameDeviceAsEngine = false;
        SignalStatus signal;
        CaptureState captureState;
    };

    /// `makeRecordingSection` makes the recording setup the pane shows below the format (its
    /// owner has the model it reads); it is called once, while the pane is made.
    explicit DeviceDetailPane(const std::function<RecordingSetupSection*()>& makeRecordingSection,
                              QWidget* parent = nullptr);
    void refresh(const Inputs& inputs);

    /// Told the connection, detection and format the operator picks.
    [[nodiscard]] Connection connectConnection(std::function<void(CaptureConnection)> listener) {
        return connectionListeners_.connect(std::move(listener));
    }
    [[nodiscard]] Connection connectAutoDetect(std::function<void(bool)> listener) {
        return autoDetectListeners_.connect(std::move(listener));
    }
    [[nodiscard]] Connection connectFormat(std::function<void(const CaptureFormat&)> listener) {
        return formatListeners_.connect(std::move(listener));
    }

    // For tests.
    EmptyStateView* emptyState() const { return empty_; }
    bool showsDevice() const;
    QLabel* nameLabel() const { return name_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    QComboBox* connectionPicker() const { return connection_; }
    QCheckBox* autoDetectToggle() const { return autoDetect_; }
    QLabel* formatTitle() const { return formatTitle_; }
    QComboBox* formatPicker() const { return format_; }
    QLabel* audioLabel() const { return audio_; }
    QLabel* footerLabel() const { return footer_; }
    /// The text of the "Status" row as shown.
    QString statusText() const;
    QLabel* statusInkLabel() const { return statusInk_; }
    QLabel* statusIcon() const { return statusIcon_; }
    QLabel* signalFormatLabel() const { return signalFormat_; }
    RecordingSetupSection* recordingSection() const { return recording_; }

private:
    Signal<CaptureConnection> connectionListeners_;
    Signal<bool> autoDetectListeners_;
    Signal<const CaptureFormat&> formatListeners_;
    QStackedLayout* stack_ = nullptr;
    EmptyStateView* empty_ = nullptr;
    QWidget* content_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QComboBox* connection_ = nullptr;
    QCheckBox* autoDetect_ = nullptr;
    QLabel* formatTitle_ = nullptr;
    QComboBox* format_ = nullptr;
    QLabel* audio_ = nullptr;
    QLabel* footer_ = nullptr;
    RecordingSetupSection* recording_ = nullptr;
    QLabel* statusIcon_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* statusInk_ = nullptr;
    QLabel* signalFormat_ = nullptr;
    std::vector<CaptureConnection> shownConnections_;
    std::vector<CaptureFormat> shownFormats_;
    std::string shownStatusSymbol_;
    int shownStatusTone_ = -1;
};

}  // namespace velmorant
