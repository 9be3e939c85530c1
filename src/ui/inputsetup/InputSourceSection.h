#pragma once
// The "Source" section of a switcher input with a stored setting: its device, the connection,
// the format or following the signal's format, and Apply, which stores the choice and restarts
// the input with it. An SRT input's row leads to its SRT sheet once the settings sheet is gone.
// The choice lives here until Apply; a section for another input starts afresh.
#include <functional>

#include <QWidget>

#include "base/Connection.h"
#include "program/SwitcherInputSetting.h"
#include "ui/inputsetup/model/InputSettingsRules.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace velmorant {

class CaptureDeviceManager;
class CautionText;
class OperatorActions;
class SettingsGroup;
class SwitcherQueries;
class ToggleSwitch;
struct RecordingState;
struct SwitchingState;
struct WindowState;

class InputSourceSection : public QWidget {
public:
    /// `devices` lists the devices and their formats; `windows` asks for the SRT sheet.
    /// `dismiss` closes the enclosing sheet; `handOver` runs its work once that sheet is gone.
    InputSourceSection(OperatorActions& actions, SwitchingState& switching, RecordingState& recording,
                       SwitcherQueries& queries, WindowState& windows, CaptureDeviceManager& devices,
                       SwitcherInputSetting setting, std::function<void()> dismiss,
                       std::function<void(std::function<void()>)> handOver, QWidget* parent = nullptr);

    const Uuid& settingID() const { return setting_.id; }
    const InputSettingsRules::SourceView& view() const { return view_; }
    /// Stores the choice; the section stays.
    void apply();
    /// Closes the sheet and, once it is gone, asks for the SRT sheet of this input's SRT source.
    void editSRTInput();

    QLabel* deviceLabel() const { return device_; }
    QWidget* srtRow() const { return srtRow_; }
    QLabel* srtSummary() const { return srtSummary_; }
    QPushButton* editSRTButton() const { return editSRT_; }
    QComboBox* connectionBox() const { return connection_; }
    ToggleSwitch* autoDetectToggle() const { return autoDetect_; }
    QComboBox* formatBox() const { return format_; }
    QPushButton* applyButton() const { return apply_; }
    CautionText* liveWarning() const { return warning_; }

private:
    void refresh();

    OperatorActions& actions_;
    SwitchingState& switching_;
    RecordingState& recording_;
    SwitcherQueries& queries_;
    WindowState& windows_;
    CaptureDeviceManager& devices_;
    SwitcherInputSetting setting_;
    InputSettingsRules::SourceChoice choice_;
    InputSettingsRules::SourceView view_;
    std::function<void()> dismiss_;
    std::function<void(std::function<void()>)> handOver_;

    SettingsGroup* group_ = nullptr;
    QLabel* device_ = nullptr;
    QWidget* srtRow_ = nullptr;
    QLabel* srtSummary_ = nullptr;
    QPushButton* editSRT_ = nullptr;
    QComboBox* connection_ = nullptr;
    ToggleSwitch* autoDetect_ = nullptr;
    QComboBox* format_ = nullptr;
    QPushButton* apply_ = nullptr;
    CautionText* warning_ = nullptr;
    ConnectionBag connections_;
};

}  // namespace velmorant
