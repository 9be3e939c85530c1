#pragma once
// The audio settings sheet of one switcher input: a page selector, the chosen page and "Done".
// It keeps no working copy: the pages write through the operator actions at once, and the sheet
// shows the input as the switcher holds it, following renames and removals while it is open.
#include <optional>
#include <vector>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "ui/kit/Sheet.h"
#include "ui/mixer/model/AudioSettingsRules.h"
#include "ui/mixer/model/InputMeterReadings.h"

class QLabel;
class QPushButton;

namespace velmorant {

class AudioSettingsPage;
class ElidingLabel;
class EnginePresence;
class MixNoteFooter;
class OperatorActions;
class SegmentedControl;
class SwitcherQueries;
struct RecordingState;
struct SwitchingState;

class AudioInputSettingsView : public Sheet {
public:
    /// `meters` reads the input's levels for the pages.
    AudioInputSettingsView(OperatorActions& actions, SwitchingState& switching, RecordingState& recording,
                           SwitcherQueries& queries, EnginePresence& engines, const InputMeterReadings& meters,
                           Uuid inputID, AudioInputSettingsPage page, QWidget* window);

    const Uuid& inputID() const { return inputID_; }
    AudioInputSettingsPage page() const;
    void setPage(AudioInputSettingsPage page);

    QString title() const;
    AudioSettingsPage* pages() const { return pages_; }
    QLabel* missingText() const { return missing_; }
    /// The footer's note; hidden while the mix applies.
    QLabel* note() const;
    QPushButton* doneButton() const;
    SegmentedControl* pageSelector() const { return selector_; }

private:
    void refresh();

    SwitchingState& switching_;
    RecordingState& recording_;
    SwitcherQueries& queries_;
    Uuid inputID_;
    ElidingLabel* title_ = nullptr;
    SegmentedControl* selector_ = nullptr;
    AudioSettingsPage* pages_ = nullptr;
    QLabel* missing_ = nullptr;
    MixNoteFooter* footer_ = nullptr;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
