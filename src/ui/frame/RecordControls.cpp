#include "ui/frame/RecordControls.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include "app/AppState.h"
#include "app/SwitchingActions.h"
#include "program/MediaInputSource.h"
#include "recording/EngineStatus.h"
#include "settings/AppSettings.h"
#include "ui/frame/RecordingElapsedPill.h"
#include "ui/frame/ToolbarStyle.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

using Row = RecordedInputsMenu::Row;

bool isMediaInput(const SwitcherInputState& input) { return velmorant::isMediaInput(input.deviceID); }

}  // namespace

RecordControls::ViewState RecordControls::derive(const RecordControls& inputs) {
    ViewState view;
    const std::string key = shortcutText("Ctrl+Shift+R");
    view.recording = inputs.captureState.isActive();
    if (view.recording) {
        view.title = "Stop";
        view.symbol = "stop.fill";
        view.help = "Stop Recording (" + key +
                    "). Ends this recording; the delay and replay stop with it. The arrow picks which inputs are recorded.";
        view.accessible = "Stop Recording";
    } else {
        view.title = "Record";
        view.symbol = "record.circle";
        view.help = "Start Recording (" + key + "). " +
                    (inputs.hasDevice
                         ? "Records Program and the inputs you pick with the arrow (or the dot on each tile)."
                         : "Choose an input first; the program delay builds from here.");
        view.accessible = "Start Recording";
    }
    return view;
}

std::vector<SwitcherInputState> RecordedInputsMenu::recordable(const std::vector<SwitcherInputState>& inputs) {
    std::vector<SwitcherInputState> result;
    for (const SwitcherInputState& input : inputs)
        if (!isMediaInput(input) && !isReplayInputDevice(input.deviceID)) result.push_back(input);
    return result;
}

std::vector<RecordedInputsMenu::Section> RecordedInputsMenu::sections(const RecordedInputsMenu& menu) {
    std::vector<Section> result(3);

    Section& follow = result[0];
    follow.header = "Record";
    follow.rows.push_back(Row{Row::Kind::check, Row::Action::recordProgram, "The Switched Show (Program)", std::nullopt,
                              !menu.recordedInputID.has_value(), true});
    SwitcherState switcher;
    switcher.inputs = menu.inputs;
    for (const SwitcherInputState& input : inputsThatCanRecord(switcher))
        follow.rows.push_back(Row{Row::Kind::check, Row::Action::recordInput,
                                  "Input " + std::to_string(input.number) + "  " + input.name, input.id,
                                  menu.recordedInputID == input.id, true});

    Section& own = result[1];
    own.header = "Record on Their Own, for Vazaro";
    const auto recordable = RecordedInputsMenu::recordable(menu.inputs);
    if (recordable.empty()) own.rows.push_back(Row{Row::Kind::note, Row::Action::none, "No cameras yet: add an input with the + tile.",
                                                   std::nullopt, false, false});
    for (const SwitcherInputState& input : recordable)
        own.rows.push_back(Row{Row::Kind::toggle, Row::Action::recordForReplay,
                               std::to_string(input.number) + "  " + input.name, input.id,
                               menu.replayPicks.contains(input.id), menu.recordInputs});

    result[2].rows.push_back(Row{Row::Kind::toggle, Row::Action::recordInputsSetting,
                                 menu.recording ? "Record Inputs on Their Own (from the Next Recording)"
                                                : "Record Inputs on Their Own",
                                 std::nullopt, menu.recordInputs, true});
    return result;
}

RecordedInputsMenu RecordedInputsMenu::read(const SwitchingState& switching, const RecordingState& recording,
                                             const AppSettings& settings) {
    RecordedInputsMenu menu;
    menu.inputs = switching.switcher().inputs;
    menu.recordedInputID = settings.recordedInputID();
    menu.recordInputs = settings.recordInputs();
    menu.recording = recording.engine().captureState.isActive();
    for (const SwitcherInputState& input : recordable(menu.inputs))
        if (SwitchingState::recordsForReplay(settings, input.id)) menu.replayPicks.insert(input.id);
    return menu;
}

QString RecordedInputsMenu::menuTitle(const std::string& title, const QMenu& menu, int maximumWidth) {
    return menu.fontMetrics().elidedText(q(oneLine(title)), Qt::ElideMiddle, maximumWidth);
}

void RecordedInputsMenu::populate(QMenu& menu, AppState& state) {
    menu.clear();
    menu.setToolTipsVisible(true);
    for (const Section& section : sections(read(state, state, state.settings()))) {
        if (section.header) menu.addSection(q(*section.header));
        else menu.addSeparator();
        // Of the check items of a section exactly one is on; choosing the one that is on does nothing.
        QActionGroup* group = nullptr;
        for (const Row& row : section.rows) {
            QAction* action = menu.addAction(menuTitle(row.title, menu));
            action->setToolTip(q(row.title));
            action->setEnabled(row.enabled);
            if (row.kind == Row::Kind::note) {
                action->setEnabled(false);
                continue;
            }
            action->setCheckable(true);
            action->setChecked(row.checked);
            if (row.kind == Row::Kind::check) {
                if (!group) {
                    group = new QActionGroup(&menu);
                    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
                }
                group->addAction(action);
            }
            const std::optional<Uuid> id = row.id;
            switch (row.action) {
                case Row::Action::recordProgram:
                case Row::Action::recordInput:
                    QObject::connect(action, &QAction::triggered, &menu, [&state, id, action](bool) {
                        // Leaving a check item happens only by choosing another.
                        action->setChecked(true);
                        if (state.settings().recordedInputID() != id) state.setRecordedInput(id);
                    });
                    break;
                case Row::Action::recordForReplay:
                    QObject::connect(action, &QAction::triggered, &menu,
                                     [&state, id](bool on) { state.setRecordsForReplay(*id, on); });
                    break;
                case Row::Action::recordInputsSetting:
                    QObject::connect(action, &QAction::triggered, &menu,
                                     [&state](bool on) { state.settings().recordInputs.set(on); });
                    break;
                case Row::Action::none: break;
            }
        }
    }
}

RecordControlsView::RecordControlsView(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName("RecordControls");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    pillSpace_ = new QWidget(this);
    auto* pillRow = new QHBoxLayout(pillSpace_);
    pillRow->setContentsMargins(7, 0, 0, 0);
    pill_ = new RecordingElapsedPillView(state_, pillSpace_);
    pillRow->addWidget(pill_);
    row->addWidget(pillSpace_);

    button_ = new QToolButton(this);
    button_->setObjectName("recordButton");
    button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button_->setPopupMode(QToolButton::MenuButtonPopup);
    button_->setAutoRaise(false);
    menu_ = new QMenu(button_);
    menu_->setObjectName("recordedInputsMenu");
    // Rebuilt each time it opens, from what the model says then.
    connect(menu_, &QMenu::aboutToShow, this, [this] { RecordedInputsMenu::populate(*menu_, state_); });
    button_->setMenu(menu_);
    connect(button_, &QToolButton::clicked, this, [this] {
        if (shown_.recording) state_.stopCaptureRequested();
        else state_.startCapture();
    });
    row->addWidget(button_);

    engine_ = state_.engine.connect([this](const EngineStatus&) { refresh(); });
    refresh();
}

RecordControlsView::~RecordControlsView() = default;

void RecordControlsView::refresh() {
    const EngineStatus& engine = state_.engine();
    const RecordControls::ViewState next = RecordControls::derive({engine.captureState, engine.deviceID.has_value()});
    if (everApplied_ && next == shown_) return;
    everApplied_ = true;
    shown_ = next;
    pillSpace_->setVisible(next.recording);
    button_->setText(q(next.title));
    button_->setIcon(QIcon(SymbolIcon::pixmap(next.symbol, 32, palette().color(QPalette::ButtonText))));
    button_->setToolTip(q(next.help));
    button_->setAccessibleName(q(next.accessible));
}

}  // namespace velmorant
