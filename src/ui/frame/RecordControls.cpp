/*
 * Puts an elapsed pill and a split button side by side and builds the button's menu on demand.
 * Engine signals drive refresh(), which derives the state and updates button and pill; a click
 * then acts on that same shown state. The menu is independent of it: populate() refills it from
 * the switcher, the recording and the settings each time it is about to open, and its rows send
 * their choice to the actions or the settings.
 */
#include "ui/frame/RecordControls.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include "app/RecordingState.h"
#include "app/SwitchingState.h"
#include "control/OperatorActions.h"
#include "recording/EngineStatus.h"
#include "settings/AppSettings.h"
#include "ui/frame/RecordingElapsedPill.h"
#include "ui/frame/model/ToolbarStyle.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

using Row = RecordedInputsMenu::Row;

}  // namespace

QString RecordedInputsMenuView::menuTitle(const std::string& title, const QMenu& menu, int maximumWidth) {
    // The title is made one line first, since elidedText() measures a single line; one that fits
    // is not shortened.
    return menu.fontMetrics().elidedText(q(oneLine(title)), Qt::ElideMiddle, maximumWidth);
}

void RecordedInputsMenuView::populate(QMenu& menu, OperatorActions& actions, const SwitchingState& switching,
                                      const RecordingState& recording, AppSettings& settings) {
    // Removes the previous rows along with their handlers, so that a refill does not add to them.
    menu.clear();
    menu.setToolTipsVisible(true);
    for (const RecordedInputsMenu::Section& section :
         RecordedInputsMenu::sections(RecordedInputsMenu::read(switching, recording, settings))) {
        if (section.header) menu.addSection(q(*section.header));
        else menu.addSeparator();
        // Of the check items of a section exactly one is on; choosing the one that is on does nothing.
        QActionGroup* group = nullptr;
        for (const Row& row : section.rows) {
            QAction* action = menu.addAction(menuTitle(row.title, menu));
            action->setToolTip(q(row.title));
            action->setEnabled(row.enabled);
            if (row.kind == Row::Kind::note) {
                // A note cannot be chosen, whatever row.enabled says, and the continue leaves it
                // without a check mark or a handler.
                action->setEnabled(false);
                continue;
            }
            action->setCheckable(true);
            action->setChecked(row.checked);
            if (row.kind == Row::Kind::check) {
                // Made at the first check row and anew for each section, so a choice in one
                // section leaves the others alone.
                if (!group) {
                    group = new QActionGroup(&menu);
                    // This policy lets a click uncheck the item that is on; the handler below
                    // checks it again.
                    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
                }
                group->addAction(action);
            }
            // A copy for the handlers, which run after the rows of this loop are gone.
            const std::optional<Uuid> id = row.id;
            switch (row.action) {
                case Row::Action::recordProgram:
                case Row::Action::recordInput:
                    // Program and input rows share one handler and differ by the id they carry. An
                    // id equal to the recorded one sends no command.
                    QObject::connect(action, &QAction::triggered, &menu, [&actions, &settings, id, action](bool) {
                        // Leaving a check item happens only by choosing another.
                        action->setChecked(true);
                        if (settings.recordedInputID() != id) actions.setRecordedInput(id);
                    });
                    break;
                case Row::Action::recordForReplay:
                    // The bool is the mark after the click. Rows of this kind have to carry an id,
                    // which is dereferenced here.
                    QObject::connect(action, &QAction::triggered, &menu,
                                     [&actions, id](bool on) { actions.setRecordsForReplay(*id, on); });
                    break;
                case Row::Action::recordInputsSetting:
                    QObject::connect(action, &QAction::triggered, &menu,
                                     [&settings](bool on) { settings.recordInputs.set(on); });
                    break;
                case Row::Action::none: break;
            }
        }
    }
}

RecordControlsView::RecordControlsView(OperatorActions& actions, RecordingState& recording,
                                       const SwitchingState& switching, AppSettings& settings, QWidget* parent)
    : QWidget(parent), actions_(actions), recording_(recording), switching_(switching), settings_(settings) {
    setObjectName("RecordControls");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    pillSpace_ = new QWidget(this);
    auto* pillRow = new QHBoxLayout(pillSpace_);
    pillRow->setContentsMargins(7, 0, 0, 0);
    // The pill sits in a wrapper so that its left margin of 7 pixels goes away with it: refresh()
    // hides the wrapper, not the pill.
    pill_ = new RecordingElapsedPillView(recording_, pillSpace_);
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
    connect(menu_, &QMenu::aboutToShow, this, [this] { RecordedInputsMenuView::populate(*menu_, actions_, switching_, recording_, settings_); });
    button_->setMenu(menu_);
    connect(button_, &QToolButton::clicked, this, [this] {
        // Decides by the state on show, so a click does what the button says.
        if (shown_.recording) actions_.stopCaptureRequested();
        else actions_.startCapture();
    });
    row->addWidget(button_);

    engine_ = recording_.engine.connect([this](const EngineStatus&) { refresh(); });
    // Comes before followAppearance(), because paintIcon() draws the symbol held in shown_.
    refresh();
    followAppearance(button_, [this] { paintIcon(); });
}

void RecordControlsView::paintIcon() {
    button_->setIcon(QIcon(SymbolIcon::pixmap(shown_.symbol, 32, button_->palette().color(QPalette::ButtonText))));
}

RecordControlsView::~RecordControlsView() = default;

void RecordControlsView::refresh() {
    const EngineStatus& engine = recording_.engine();
    // Two facts count here, the capture state and whether a device is set; an engine signal that
    // changes neither derives an equal state and stops at the next check.
    const RecordControls::ViewState next = RecordControls::derive({engine.captureState, engine.deviceID.has_value()});
    if (everApplied_ && next == shown_) return;
    everApplied_ = true;
    shown_ = next;
    pillSpace_->setVisible(next.recording);
    button_->setText(q(next.title));
    paintIcon();
    button_->setToolTip(q(next.help));
    button_->setAccessibleName(q(next.accessible));
}

}  // namespace velmorant
