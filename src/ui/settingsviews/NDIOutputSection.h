#pragma once
// The NDI part of the Outputs page: the switch that sends Program as an NDI source, the source
// name, and what the running sender reports. A typed name is applied a second after the last
// change, so typing does not restart the sender on every key; Return applies it at once, and so
// does closing the section while a change still waits. Its rows' texts and the name it stores
// are NDIOutputSectionRules.
#include <cstdint>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "ui/settingsviews/SettingsPageEnvironment.h"
#include "ui/settingsviews/model/NDIOutputSectionRules.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace velmorant {

class AppSettings;
class OperatorActions;
class SettingsGroup;
struct OutputsState;

class NDIOutputSection : public QWidget {
public:
    static constexpr int applyDelayMs = 1000;

    NDIOutputSection(OperatorActions& actions, AppSettings& settings, OutputsState& outputs,
                     const SettingsPageEnvironment& environment, QWidget* parent = nullptr);
    ~NDIOutputSection() override;

    /// Stores the field's name (trimmed) and restarts a running sender under it.
    void applyName();
    /// Applies the name a second from now, replacing an apply that still waits.
    void applyNameLater();
    bool nameIsPending() const { return pending_.has_value(); }

    QCheckBox* toggle() const { return toggle_; }
    QLineEdit* nameField() const { return name_; }
    QLabel* statusText() const { return statusText_; }
    QLabel* failureText() const { return failureText_; }
    QLabel* framesText() const { return framesText_; }
    SettingsGroup* group() const { return group_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setSending(bool on);
    void applyWaitingName();
    void update();

    OperatorActions& actions_;
    AppSettings& settings_;
    OutputsState& outputs_;
    SettingsPageEnvironment environment_;
    SettingsGroup* group_;
    QCheckBox* toggle_;
    QLineEdit* name_;
    QWidget* statusValue_;
    QLabel *statusText_, *failureText_, *framesText_;
    /// The number of the apply that waits; a newer change or an apply makes it stale.
    std::optional<uint64_t> pending_;
    uint64_t nextApply_ = 0;
    /// Lets a waiting apply find the section while it lives.
    std::shared_ptr<NDIOutputSection*> alive_;
    std::optional<NDIOutputSectionRules::StatusRows> shown_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
