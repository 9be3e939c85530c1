#pragma once
// The toolbar's one place to start and stop recording: a button whose main part records or
// stops and whose arrow opens `RecordedInputsMenu` (what the recording follows and which inputs
// are also recorded on their own for replay). While recording runs the elapsed pill stands
// before it.
#include <string>

#include <QWidget>

#include "base/Connection.h"
#include "ui/frame/model/RecordControls.h"

class QMenu;
class QToolButton;

namespace velmorant {

class AppSettings;
class OperatorActions;
class RecordingElapsedPillView;
struct RecordingState;
struct SwitchingState;

/// The record item's menu on Qt.
struct RecordedInputsMenuView {
    /// Fills `menu` with the sections of the switcher's inputs, the recording and the settings;
    /// its rows act through `actions` and the settings.
    static void populate(QMenu& menu, OperatorActions& actions, const SwitchingState& switching,
                         const RecordingState& recording, AppSettings& settings);
    /// A row title for a menu: one line, elided in the middle past `maximumWidth` pixels of the
    /// menu's font; the whole title goes to the row's help.
    static QString menuTitle(const std::string& title, const QMenu& menu, int maximumWidth = 360);
};

/// The record item's widget.
class RecordControlsView : public QWidget {
public:
    RecordControlsView(OperatorActions& actions, RecordingState& recording, const SwitchingState& switching,
                       AppSettings& settings, QWidget* parent = nullptr);
    ~RecordControlsView() override;

    const RecordControls::ViewState& shown() const { return shown_; }
    QToolButton* button() const { return button_; }
    QMenu* menu() const { return menu_; }
    RecordingElapsedPillView* pill() const { return pill_; }

private:
    void refresh();
    /// The state's symbol in the button's text colour of its appearance now.
    void paintIcon();

    OperatorActions& actions_;
    RecordingState& recording_;
    const SwitchingState& switching_;
    AppSettings& settings_;
    RecordControls::ViewState shown_;
    bool everApplied_ = false;
    RecordingElapsedPillView* pill_ = nullptr;
    QWidget* pillSpace_ = nullptr;
    QToolButton* button_ = nullptr;
    QMenu* menu_ = nullptr;
    Connection engine_;
};

}  // namespace velmorant
