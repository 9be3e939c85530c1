#pragma once
// The Input page of an input's settings: its name and number, where its picture comes from (by
// kind of input) and whether it is recorded on its own for replay. Every control applies through
// the operator actions at once, except the name, which is committed on Return and when the page
// goes (`commitName`, called by the sheet before it switches page or closes).
#include <functional>

#include <QWidget>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "ui/inputsetup/model/InputSettingsRules.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmorant {

class AppSettings;
class InputSourceSection;
class OperatorActions;
class SwitcherQueries;
class ToggleSwitch;
struct RecordingState;
struct SwitchingState;
struct SwitcherInputSetting;

/// Makes the source section of an input with a stored setting (see `InputSourceSection`): its
/// `dismiss` closes the enclosing sheet and its `handOver` runs work once that sheet is gone.
using MakeInputSourceSection = std::function<InputSourceSection*(
    const SwitcherInputSetting& setting, std::function<void()> dismiss,
    std::function<void(std::function<void()>)> handOver)>;

class InputGeneralPage : public QWidget {
public:
    /// `settings` answers whether the input is recorded for replay (followed while the page is
    /// up, as are the media options); `makeSource` makes the
    /// source section, which gets the hand-over functions.
    InputGeneralPage(OperatorActions& actions, SwitchingState& switching, RecordingState& recording,
                     SwitcherQueries& queries, AppSettings& settings, const SwitcherInputState& input,
                     const MakeInputSourceSection& makeSource, std::function<void()> onSelectInputOne,
                     std::function<void()> dismiss, std::function<void(std::function<void()>)> handOver,
                     QWidget* parent = nullptr);

    /// Renames the input to the trimmed field when that is neither empty nor its name now.
    void commitName();

    InputSettingsRules::Kind kind() const { return kind_; }
    QLineEdit* nameField() const { return name_; }
    QLabel* numberLabel() const { return number_; }
    /// Input 1's device and its button; null for other kinds.
    QLabel* deviceLabel() const { return device_; }
    QPushButton* selectInputOneButton() const { return selectInputOne_; }
    /// A media input's toggles; null for other kinds.
    ToggleSwitch* loopToggle() const { return loop_; }
    ToggleSwitch* autoPlayToggle() const { return autoPlay_; }
    /// The replay input's source text; null for other kinds.
    QLabel* replayLabel() const { return replay_; }
    /// The source section of an input with a stored setting; null otherwise.
    InputSourceSection* sourceSection() const { return source_; }
    /// Null for media and replay inputs.
    ToggleSwitch* recordToggle() const { return record_; }

private:
    void refresh();

    OperatorActions& actions_;
    SwitchingState& switching_;
    RecordingState& recording_;
    SwitcherQueries& queries_;
    AppSettings& settings_;
    Uuid inputID_;
    InputSettingsRules::Kind kind_;
    std::function<void()> onSelectInputOne_;

    QLineEdit* name_ = nullptr;
    QLabel* number_ = nullptr;
    QLabel* device_ = nullptr;
    QPushButton* selectInputOne_ = nullptr;
    QLabel* mediaName_ = nullptr;
    ToggleSwitch* loop_ = nullptr;
    ToggleSwitch* autoPlay_ = nullptr;
    QLabel* replay_ = nullptr;
    InputSourceSection* source_ = nullptr;
    ToggleSwitch* record_ = nullptr;
    ConnectionBag connections_;
};

}  // namespace velmorant
