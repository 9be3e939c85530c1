#pragma once
// The toolbar's one place to start and stop recording: a button whose main part records or
// stops and whose arrow opens `RecordedInputsMenu` (what the recording follows and which inputs
// are also recorded on their own for replay). While recording runs the elapsed pill stands
// before it.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "capture/CaptureState.h"
#include "program/SwitcherState.h"

class QMenu;
class QToolButton;

namespace velmorant {

class AppSettings;
class AppState;
class RecordingElapsedPillView;
struct RecordingState;
struct SwitchingState;

struct RecordControls {
    CaptureState captureState;
    /// An input is chosen (`EngineStatus::deviceID` present).
    bool hasDevice = false;

    struct ViewState {
        bool recording = false;
        std::string title;
        std::string symbol;
        std::string help;
        std::string accessible;
        bool operator==(const ViewState&) const = default;
    };
    static ViewState derive(const RecordControls& inputs);
};

struct RecordedInputsMenu {
    std::vector<SwitcherInputState> inputs;
    std::optional<Uuid> recordedInputID;
    /// The inputs recorded on their own for replay.
    std::set<Uuid> replayPicks;
    bool recordInputs = true;
    bool recording = false;

    struct Row {
        enum class Kind { check, toggle, note };
        /// What choosing the row does.
        enum class Action { none, recordProgram, recordInput, recordForReplay, recordInputsSetting };
        Kind kind = Kind::note;
        Action action = Action::none;
        std::string title;
        std::optional<Uuid> id;
        bool checked = false;
        bool enabled = true;
        bool operator==(const Row&) const = default;
    };
    struct Section {
        std::optional<std::string> header;
        std::vector<Row> rows;
        bool operator==(const Section&) const = default;
    };

    /// The inputs that can be recorded on their own: the switcher's inputs without media inputs
    /// and without the replay input, in switcher order.
    static std::vector<SwitcherInputState> recordable(const std::vector<SwitcherInputState>& inputs);
    static std::vector<Section> sections(const RecordedInputsMenu& inputs);
    /// The menu's inputs from the model: the switcher's inputs, the stored choices and picks,
    /// and whether the recording runs.
    static RecordedInputsMenu read(const SwitchingState& switching, const RecordingState& recording,
                                   const AppSettings& settings);
    /// Fills `menu` with the sections, wired to the model.
    static void populate(QMenu& menu, AppState& state);
    /// A row title for a menu: one line, elided in the middle past `maximumWidth` pixels of the
    /// menu's font; the whole title goes to the row's help.
    static QString menuTitle(const std::string& title, const QMenu& menu, int maximumWidth = 360);
};

/// The record item's widget.
class RecordControlsView : public QWidget {
public:
    explicit RecordControlsView(AppState& state, QWidget* parent = nullptr);
    ~RecordControlsView() override;

    const RecordControls::ViewState& shown() const { return shown_; }
    QToolButton* button() const { return button_; }
    QMenu* menu() const { return menu_; }
    RecordingElapsedPillView* pill() const { return pill_; }

private:
    void refresh();

    AppState& state_;
    RecordControls::ViewState shown_;
    bool everApplied_ = false;
    RecordingElapsedPillView* pill_ = nullptr;
    QWidget* pillSpace_ = nullptr;
    QToolButton* button_ = nullptr;
    QMenu* menu_ = nullptr;
    Connection engine_;
};

}  // namespace velmorant
