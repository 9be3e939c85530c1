#pragma once
// The Input page of an input's settings: its name and number, where its picture comes from (by
// kind of input) and whether it is recorded on its own for replay. Every control applies through
// the model at once, except the name, which is committed on Return and when the page goes
// (`commitName`, called by the sheet before it switches page or closes).
#include <functional>

#include <QWidget>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "ui/inputsetup/model/InputSettingsRules.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmorant {

class AppState;
class InputSourceSection;
class ToggleSwitch;

class InputGeneralPage : public QWidget {
public:
    /// The hand-over functions are the source section's (see `InputSourceSection`).
    InputGeneralPage(AppState& state, const SwitcherInputState& input, std::function<void()> onSelectInputOne,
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

    AppState& state_;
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
